// The emulated PC: the DOS machine with a VGA that the program was written for.
//
// Everything above this layer talks to "hardware" only through `Pc`: video memory and ports,
// the BIOS data area, the video BIOS, the keyboard buffer, the trapped events, the speaker,
// the mouse driver and the clock. A `Backend` (window or headless) supplies time, input,
// audio and the picture; `Pc` itself knows nothing of SDL, files or the wall clock.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/errors.h"
#include "platform/run_state.h"

namespace zarvoni {

class SessionRecorder;
class SessionReplay;

enum class VideoMode : std::uint8_t {
    text80x25 = 0x03,
    graphics320x200x16 = 0x0D,
    graphics640x480x16 = 0x12,
    graphics320x200x256 = 0x13,
};

// What kind of display adapter the emulated machine has; only a VGA runs the program, the
// others exist so that the adapter verdicts can be tried.
enum class Adapter : std::uint8_t { vga, ega, cga, hercules, mda };

// The trapped events, serviced between the program's own steps.
enum class Event : std::uint8_t { f1 = 0, f2 = 1, timer = 2 };
// off: occurrences are ignored (F1/F2 then reach the keyboard buffer as keys);
// on: occurrences run the handler; held: occurrences are remembered (once) until on again.
enum class EventState : std::uint8_t { off, on, held };

enum class MouseDriver : std::uint8_t { none, iretStub, present, answersZero };

struct Regs {
    std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
    std::uint8_t al() const { return ax & 0xFF; }
    std::uint8_t ah() const { return ax >> 8; }
    std::uint8_t bl() const { return bx & 0xFF; }
    std::uint8_t bh() const { return bx >> 8; }
};

struct Rgb6 {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb6&) const = default;
};

// 6-bit DAC intensity to 8 bits, exactly: 0 → 0, 63 → 255.
constexpr std::uint8_t dacTo8(std::uint8_t c) { return static_cast<std::uint8_t>((c * 255 + 31) / 63); }

class Pc {
public:
    static constexpr std::uint32_t kTextBase = 0xB8000;
    static constexpr std::uint32_t kMonoTextBase = 0xB0000;
    static constexpr std::uint32_t kGraphicsBase = 0xA0000;
    static constexpr std::size_t kPlaneSize = 0x10000;
    // The timer chip's input clock; the BIOS tick is this divided by 65,536 (18.2065 Hz).
    static constexpr std::uint32_t kPitHz = 1'193'182;
    static constexpr std::uint32_t kTicksPerDay = 0x1800B0;
    // The VGA's line rate: a horizontal retrace starts 31,469 times a second.
    static constexpr double kLineHz = 31'469.0;

    explicit Pc(Backend& backend, Adapter adapter = Adapter::vga);
    ~Pc();
    Pc(const Pc&) = delete;
    Pc& operator=(const Pc&) = delete;

    Backend& backend() { return backend_; }
    Adapter adapter() const { return adapter_; }

    // ---- memory ------------------------------------------------------------------------
    // Linear addresses of the first megabyte. A0000-AFFFF goes through the VGA's planes
    // (a read loads the latches; a write obeys map mask and bit mask).
    std::uint8_t peek(std::uint32_t linear);
    void poke(std::uint32_t linear, std::uint8_t value);
    std::uint16_t peekWord(std::uint32_t linear) { return static_cast<std::uint16_t>(peek(linear) | (peek(linear + 1) << 8)); }
    void pokeWord(std::uint32_t linear, std::uint16_t v) { poke(linear, v & 0xFF); poke(linear + 1, v >> 8); }
    // Text memory of page 0 (B800h, or B000h on a monochrome adapter): 80 × 25 × 2 bytes
    // and the pages after it. Direct access for block moves.
    std::uint8_t* textMemory();
    std::uint8_t* planes(int plane) { return planes_[static_cast<std::size_t>(plane)].data(); }

    // ---- ports -------------------------------------------------------------------------
    std::uint8_t inPort(std::uint16_t port);
    void outPort(std::uint16_t port, std::uint8_t value);
    std::uint8_t mapMask() const { return mapMask_; }
    std::uint8_t bitMask() const { return bitMask_; }

    // ---- video BIOS (interrupt 10h) -------------------------------------------------
    void int10(Regs& r);
    void setVideoMode(VideoMode mode);
    VideoMode videoMode() const { return mode_; }
    int pixelWidth() const;
    int pixelHeight() const;
    int bytesPerLine() const;
    int textColumns() const;
    int textRows() const;
    int cellHeight() const;  // 16 in text and 640 × 480, 8 in 320 × 200
    const std::array<Rgb6, 256>& dac() const { return dac_; }
    const std::array<std::uint8_t, 16>& paletteRegisters() const { return palette_; }
    void setPaletteRegister(int index, std::uint8_t value);
    void setDac(int index, Rgb6 c);
    // The colour a pixel or text colour number i is shown in now.
    Rgb6 shownColour(int i) const { return dac_[palette_[static_cast<std::size_t>(i & 15)] & 0xFF]; }
    int pixel(int x, int y) const;  // colour number at a pixel of the current graphics mode

    // Text cursor as the BIOS keeps it (rows and columns from 0 here).
    struct Cursor {
        int row = 0, column = 0;
        bool shown = true;
        int firstLine = 13, lastLine = 14;
    };
    Cursor& cursor() { return cursor_; }
    const Cursor& cursor() const { return cursor_; }

    // ROM fonts of code page 737: 8 × 16 and 8 × 8, one byte per scan line, top first.
    static const std::array<std::uint8_t, 256 * 16>& font8x16();
    static const std::array<std::uint8_t, 256 * 8>& font8x8();

    // ---- clock -------------------------------------------------------------------------
    double now_s() { return backend_.now_s(); }
    std::uint32_t ticks();  // BIOS tick count since midnight
    double secondsSinceMidnight();
    // The whole seconds since midnight: what a program seeds its random source with.
    std::uint32_t clockSeed() { return static_cast<std::uint32_t>(secondsSinceMidnight()); }
    // One poll that found nothing to do (an empty keyboard, a port, the tick count).
    void idle(IdleKind kind) {
        boundary(kind == IdleKind::keyPoll);
        backend_.idle(kind);
    }
    // Waits until the clock has reached t. Events are not serviced.
    void waitUntil(double t_s) { backend_.waitUntil(t_s); }
    // A frame boundary: in the window every such step is shown as a frame of its own.
    void frame() { backend_.frame(); }

    // ---- keyboard ----------------------------------------------------------------------
    // Puts a key into the BIOS buffer as the keyboard interrupt would: ascii, or 0 and a
    // scan code. F1 and F2 become events when their trap is not off. Returns false when the
    // buffer is full (the BIOS beeps and drops it).
    bool pressKey(std::uint8_t ascii, std::uint8_t scan);
    bool pressText(char32_t unicode);  // typed text, mapped to code page 737
    // Takes the next key: {ascii, scan}, or nothing. Never waits.
    bool takeKey(std::uint8_t& ascii, std::uint8_t& scan);
    int keysWaiting() const { return keyCount_; }
    static constexpr int kKeyBufferSize = 16;

    // ---- events ------------------------------------------------------------------------
    void bindEvent(Event e, std::function<void()> handler);
    void setEventState(Event e, EventState s);
    EventState eventState(Event e) const { return events_[static_cast<std::size_t>(e)].state; }
    void latchEvent(Event e);
    // Runs the handlers of latched events; called at the boundaries between the program's
    // steps (key polls, waits, the loops of the loaders). Also pumps the backend.
    void serviceEvents();

    // ---- speaker -----------------------------------------------------------------------
    // A tone of the timer-chip divisor for frequency_hz (0: silence) lasting duration_s.
    // Foreground: returns when it has sounded. Background: queued, returns at once unless
    // the background queue already holds kMusicQueue notes.
    void sound(double frequency_hz, double duration_s, bool foreground);
    static constexpr int kMusicQueue = 32;
    // The frequency the speaker really plays for a requested one (whole divisor).
    static double speakerFrequency(double frequency_hz);

    // ---- mouse driver (interrupt 33h) --------------------------------------------------
    void installMouse(MouseDriver kind);
    MouseDriver mouseDriver() const { return mouseKind_; }
    void int33(Regs& r);
    // The backend moves the pointer (driver virtual pixels) and the buttons.
    void mouseMoved(int x_virtual, int y_virtual);
    void mouseButtons(int buttonBits);
    bool mousePointerShown() const { return mouseKind_ == MouseDriver::present && mouseShowCount_ >= 0 && mouseShown_; }
    int mouseX() const { return mouseX_; }
    int mouseY() const { return mouseY_; }

    // ---- recordings -------------------------------------------------------------------
    // Every poll and every event service is a boundary, counted from the start: the point at
    // which an input reaches the program. A recorder writes each input the backend delivers
    // with the boundary it came in; a replay delivers its inputs at theirs.
    std::uint64_t boundaries() const { return boundaries_; }
    void setRecorder(SessionRecorder* recorder) { recorder_ = recorder; }
    void setReplay(SessionReplay* replay) { replay_ = replay; }
    bool replayPending() const;
    // The window closed or the terminal interrupted: recorded, then the run ends.
    [[noreturn]] void quitRequested();
    // CRC-32 of what the screen shows: the mode, the video memory in use, the colours and the
    // mouse pointer.
    std::uint32_t screenCrc();

    // ---- screen as text, for the end of a run ------------------------------------------
    // The 25 text rows as UTF-8, trailing blanks cut, trailing empty rows dropped.
    std::string textScreenUtf8();

    // Renders the shown picture as 8-bit RGB (3 bytes a pixel): text modes at 720 × 400
    // with 9-dot cells, graphics modes at their own size. blinkOn: the phase of blinking
    // characters and the cursor.
    void render(std::vector<std::uint8_t>& rgb, int& width, int& height, bool blinkOn, bool cursorOn);
    // Counts every change that may alter the picture (for "present only when dirty").
    std::uint64_t videoGeneration() const { return videoGeneration_; }
    // For code that writes the planes or text memory through the direct pointers.
    void markVideoChanged() { ++videoGeneration_; }

private:
    void boundary(bool keyPoll) {
        ++boundaries_;
        if (recorder_ || replay_) sessionBoundary(keyPoll);
    }
    void sessionBoundary(bool keyPoll);
    bool pushKey(std::uint8_t ascii, std::uint8_t scan);
    void setMousePosition(int x_virtual, int y_virtual);
    void recordMouse(int x, int y, int buttons);
    void resetVga();
    std::uint8_t readGraphics(std::uint32_t offset);
    void writeGraphics(std::uint32_t offset, std::uint8_t value);
    std::uint8_t statusPort();

    struct EventSlot {
        EventState state = EventState::off;
        bool latched = false;
        bool running = false;
        std::function<void()> handler;
    };

    Backend& backend_;
    Adapter adapter_;
    std::vector<std::uint8_t> ram_;
    std::array<std::vector<std::uint8_t>, 4> planes_;
    std::array<std::uint8_t, 4> latches_{};
    std::uint8_t seqIndex_ = 0, gcIndex_ = 0;
    std::uint8_t mapMask_ = 0x0F, bitMask_ = 0xFF, readMap_ = 0;
    std::uint8_t dacReadIndex_ = 0, dacWriteIndex_ = 0, dacComponent_ = 0, dacReadComponent_ = 0;
    std::array<Rgb6, 256> dac_{};
    std::array<std::uint8_t, 16> palette_{};
    VideoMode mode_ = VideoMode::text80x25;
    Cursor cursor_{};
    std::uint64_t videoGeneration_ = 1;

    std::array<std::uint16_t, kKeyBufferSize> keys_{};
    int keyHead_ = 0, keyCount_ = 0;

    std::array<EventSlot, 3> events_{};
    std::deque<std::uint64_t> queuedTones_;
    double nextTimer_s_ = 0;

    std::uint64_t boundaries_ = 0;
    SessionRecorder* recorder_ = nullptr;
    SessionReplay* replay_ = nullptr;

    MouseDriver mouseKind_ = MouseDriver::none;
    int mouseX_ = 0, mouseY_ = 0, mouseButtons_ = 0, mouseShowCount_ = -1;
    bool mouseShown_ = false;
};

// The one PC of the program. The program's own code reaches the hardware through this, as
// a DOS program reaches the one machine it runs on; tests install a fresh one per case.
Pc& pc();
bool hasPc();
// Installs the PC and a fresh run of the program on it (platform/run_state.h).
class PcScope {
public:
    explicit PcScope(Pc& machine);
    ~PcScope();
    PcScope(const PcScope&) = delete;
    PcScope& operator=(const PcScope&) = delete;

private:
    Pc* previous_;
    RunScope run_;
};

}  // namespace zarvoni

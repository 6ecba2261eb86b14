// The emulated PC: the DOS machine with a VGA that the program was written for, made of its
// devices: the memory with the BIOS data area (memory.h), the VGA with the video BIOS
// (vga.h, its renderer in vga_render.cpp), the timer chip and the tick count (timer.h), the
// keyboard buffer (keyboard.h), the speaker (speaker.h) and the mouse driver (mouse.h).
//
// The program reaches it through the runtime (runtime/), which is what BASIC gave it. A
// `Backend` (window or headless) supplies time, input, audio and the picture; `Pc` itself
// knows nothing of SDL, files or the wall clock.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/emulated_clock.h"
#include "platform/errors.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/mouse.h"
#include "platform/registers.h"
#include "platform/run_state.h"
#include "platform/speaker.h"
#include "platform/timer.h"
#include "platform/vga.h"

namespace zarvoni {

class SessionRecorder;
class SessionReplay;

class Pc {
public:
    static constexpr std::uint32_t kTextBase = Vga::kTextBase;
    static constexpr std::uint32_t kMonoTextBase = Vga::kMonoTextBase;
    static constexpr std::uint32_t kGraphicsBase = Vga::kGraphicsBase;
    static constexpr std::size_t kPlaneSize = Vga::kPlaneSize;
    static constexpr std::uint32_t kPitHz = Timer::kPitHz;
    static constexpr std::uint32_t kTicksPerDay = Timer::kTicksPerDay;
    static constexpr int kKeyBufferSize = Keyboard::kBufferSize;

    explicit Pc(Backend& backend, Adapter adapter = Adapter::vga);
    Pc(const Pc&) = delete;
    Pc& operator=(const Pc&) = delete;

    Adapter adapter() const { return vga_.adapter(); }
    Keyboard& keyboard() { return keyboard_; }
    Speaker& speaker() { return speaker_; }

    // ---- the bus -----------------------------------------------------------------------
    // Linear addresses of the first megabyte. A0000-AFFFF goes through the VGA's planes;
    // reading the tick count lets time pass, as DOS programs wait by reading it.
    std::uint8_t peek(std::uint32_t linear);
    void poke(std::uint32_t linear, std::uint8_t value);
    std::uint16_t peekWord(std::uint32_t linear) {
        return static_cast<std::uint16_t>(peek(linear) | (peek(linear + 1) << 8));
    }
    void pokeWord(std::uint32_t linear, std::uint16_t v) {
        poke(linear, v & 0xFF);
        poke(linear + 1, v >> 8);
    }
    // Text memory of page 0 (B800h, or B000h on a monochrome adapter): 80 × 25 × 2 bytes
    // and the pages after it. Direct access for block moves.
    std::uint8_t* textMemory() { return vga_.textMemory(); }
    std::uint8_t* planes(int plane) { return vga_.planes(plane); }
    std::uint8_t inPort(std::uint16_t port);
    void outPort(std::uint16_t port, std::uint8_t value) { vga_.outPort(port, value); }
    std::uint8_t mapMask() const { return vga_.mapMask(); }
    std::uint8_t bitMask() const { return vga_.bitMask(); }

    // ---- video BIOS (interrupt 10h) ----------------------------------------------------
    void int10(Regs& r) { vga_.int10(r); }
    void setVideoMode(VideoMode mode) { vga_.setVideoMode(mode); }
    VideoMode videoMode() const { return vga_.videoMode(); }
    int pixelWidth() const { return vga_.pixelWidth(); }
    int pixelHeight() const { return vga_.pixelHeight(); }
    int bytesPerLine() const { return vga_.bytesPerLine(); }
    int textColumns() const { return vga_.textColumns(); }
    int textRows() const { return vga_.textRows(); }
    int cellHeight() const { return vga_.cellHeight(); }  // 16 in text and 640 × 480, 8 in 320 × 200
    const std::array<Rgb6, 256>& dac() const { return vga_.dac(); }
    const std::array<std::uint8_t, 16>& paletteRegisters() const { return vga_.paletteRegisters(); }
    void setPaletteRegister(int index, std::uint8_t value) { vga_.setPaletteRegister(index, value); }
    void setDac(int index, Rgb6 c) { vga_.setDac(index, c); }
    // The colour a pixel or text colour number i is shown in now.
    Rgb6 shownColour(int i) const { return vga_.shownColour(i); }
    int pixel(int x, int y) const { return vga_.pixel(x, y); }  // colour number at a pixel
    using Cursor = Vga::Cursor;                                 // rows and columns from 0
    Cursor& cursor() { return vga_.cursor(); }
    const Cursor& cursor() const { return vga_.cursor(); }
    static const std::array<std::uint8_t, 256 * 16>& font8x16() { return Vga::font8x16(); }
    static const std::array<std::uint8_t, 256 * 8>& font8x8() { return Vga::font8x8(); }

    // ---- clock -------------------------------------------------------------------------
    double now_s() { return backend_.now_s(); }
    std::uint32_t ticks() { return timer_.ticks(); }  // BIOS tick count since midnight
    double secondsSinceMidnight() { return timer_.secondsSinceMidnight(); }
    // The whole seconds since midnight: what a program seeds its random source with.
    std::uint32_t clockSeed() { return static_cast<std::uint32_t>(secondsSinceMidnight()); }
    // One poll that found nothing to do (an empty keyboard, a port, the tick count).
    void idle(IdleKind kind) {
        boundary(kind == IdleKind::keyPoll);
        backend_.idle(kind);
    }
    // The clock as the program itself reads it, for a wait of its own between key polls;
    // a host that sleeps at a key poll keeps its sleeps short while the program does so.
    double readClock_s() { return clockRead_s_ = now_s(); }
    // The moment such a wait ends, when the program has said so (and when it said it).
    void setClockDue(double t_s) {
        clockDue_s_ = t_s;
        clockDueSaid_s_ = now_s();
    }
    // The next moment the program has something to do without any input (its one-second
    // timer; infinity for none): a host that sleeps at a key poll wakes by then.
    void setNextDue(double t_s) { nextDue_s_ = t_s; }
    // An event's handler ran: the program may go on differently, as after an input.
    void eventHandled() { ++inputs_; }
    // All of that, and where a replay's next input comes, for a key poll on the window's rule.
    ProgramWaits waits();
    // Waits until the clock has reached t.
    void waitUntil(double t_s) { backend_.waitUntil(t_s); }
    // A frame boundary: in the window every such step is shown as a frame of its own.
    void frame() { backend_.frame(); }
    // Brings in the host's input (keys, mouse) and shows the screen when a present is due.
    void pump() {
        boundary(false);
        backend_.pump();
    }
    // The keys the screen in front of the player takes, for the host's buttons.
    void inputContext(InputContext context, AnswerKeys answers) { backend_.inputContext(context, answers); }

    // ---- keyboard ----------------------------------------------------------------------
    // A key as the keyboard interrupt receives it: ascii, or 0 and a scan code.
    bool pressKey(std::uint8_t ascii, std::uint8_t scan);
    bool pressText(char32_t unicode);  // typed text, mapped to code page 737
    bool takeKey(std::uint8_t& ascii, std::uint8_t& scan) { return keyboard_.take(ascii, scan); }
    int keysWaiting() const { return keyboard_.waiting(); }

    // ---- speaker -----------------------------------------------------------------------
    // The frequency the speaker really plays for a requested one (whole divisor).
    static double speakerFrequency(double frequency_hz) { return Timer::divisorFrequency(frequency_hz); }

    // ---- mouse driver (interrupt 33h) --------------------------------------------------
    void installMouse(MouseDriver kind) { mouse_.install(kind); }
    MouseDriver mouseDriver() const { return mouse_.kind(); }
    void int33(Regs& r) { mouse_.int33(r); }
    void mouseMoved(int x_virtual, int y_virtual);
    void mouseButtons(int buttonBits);
    int heldMouseButtons() const { return mouse_.heldButtons(); }
    bool mousePointerShown() const { return mouse_.pointer().shown; }
    PointerView mousePointer() const { return mouse_.pointer(); }
    // Where the pointer drawn at pointer covers the picture of this mode (vga.h).
    PixelArea pointerArea(PointerView pointer) const { return vga_.pointerArea(pointer); }
    int mouseX() const { return mouse_.x(); }
    int mouseY() const { return mouse_.y(); }

    // ---- recordings -------------------------------------------------------------------
    // Every poll (`idle`) and every `pump` is a boundary, counted from the start: the point
    // at which an input reaches the program. A recorder writes each input the backend
    // delivers with the boundary it came in; a replay delivers its inputs at theirs.
    std::uint64_t boundaries() const { return boundaries_; }
    void setRecorder(SessionRecorder* recorder) { recorder_ = recorder; }
    void setReplay(SessionReplay* replay) { replay_ = replay; }
    // A replay's input still to come (see SessionReplay::pending), and a replay whose
    // recorded run timed out waiting for a key here.
    bool replayPending();
    bool replayTimedOut() const;
    // The window closed or the terminal interrupted: recorded, then the run ends.
    [[noreturn]] void quitRequested();

    // ---- the picture -------------------------------------------------------------------
    // The 25 text rows as UTF-8, trailing blanks cut, trailing empty rows dropped.
    std::string textScreenUtf8();
    // The shown picture as 8-bit RGB (3 bytes a pixel): text modes at 720 × 400 with 9-dot
    // cells, graphics modes at their own size. blinkOn: the phase of blinking characters
    // and the cursor.
    void render(std::vector<std::uint8_t>& rgb, int& width, int& height, bool blinkOn, bool cursorOn) {
        vga_.render(rgb, width, height, blinkOn, cursorOn, mouse_.pointer());
    }
    // One area of a picture that render made in this mode (vga.h).
    void renderArea(std::vector<std::uint8_t>& rgb, PixelArea area, bool blinkOn, bool cursorOn) {
        vga_.renderArea(rgb, area, blinkOn, cursorOn, mouse_.pointer());
    }
    // Counts every change that may alter the picture (for "present only when dirty").
    std::uint64_t videoGeneration() const { return vga_.generation(); }
    // For code that writes the planes or text memory through the direct pointers.
    void markVideoChanged() { vga_.markChanged(); }

private:
    void boundary(bool keyPoll) {
        ++boundaries_;
        if (recorder_ || replay_) sessionBoundary(keyPoll);
    }
    void sessionBoundary(bool keyPoll);
    void recordMouse(int x, int y, int buttons);

    Backend& backend_;
    Memory memory_;
    Vga vga_;
    Timer timer_;
    Keyboard keyboard_;
    Speaker speaker_;
    Mouse mouse_;
    std::uint64_t boundaries_ = 0;
    std::uint64_t inputs_ = 0;  // keys, text, mouse changes and event handlers run
    SessionRecorder* recorder_ = nullptr;
    SessionReplay* replay_ = nullptr;
    double clockRead_s_ = -1;
    double clockDue_s_ = HUGE_VAL, clockDueSaid_s_ = -1;
    double nextDue_s_ = HUGE_VAL;
};

// The one PC of the program. The runtime reaches the hardware through this, as a DOS
// program reaches the one machine it runs on; tests install a fresh one per case.
Pc& pc();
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

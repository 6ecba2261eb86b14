// The speaker's queue on a clock: each tone starts when the one before it has ended, or
// now if the speaker is quiet. Used by the headless backend (virtual clock) and by the
// window when there is no audio device (real clock), so both keep the same timing.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace zarvoni {

struct ToneRecord {
    double frequency_hz = 0;  // 0: silence
    double start_s = 0;
    double length_s = 0;
};

class ToneSchedule {
public:
    // Returns the tone's number (from 1).
    std::uint64_t queue(double frequency_hz, double duration_s, double now_s) {
        double start = lastEnd_s_ > now_s ? lastEnd_s_ : now_s;
        lastEnd_s_ = start + duration_s;
        ++count_;
        pending_.push_back({count_, lastEnd_s_});
        if (log_) log_->push_back({frequency_hz, start, duration_s});
        return count_;
    }
    double endOf(std::uint64_t tone) const {
        for (const auto& p : pending_)
            if (p.tone == tone) return p.end_s;
        return 0;  // long finished
    }
    int pending(double now_s) {
        while (!pending_.empty() && pending_.front().end_s <= now_s) pending_.pop_front();
        return static_cast<int>(pending_.size());
    }
    bool done(std::uint64_t tone, double now_s) { return endOf(tone) <= now_s; }
    void setLog(std::vector<ToneRecord>* log) { log_ = log; }

private:
    struct Pending {
        std::uint64_t tone;
        double end_s;
    };
    std::deque<Pending> pending_;
    std::uint64_t count_ = 0;
    double lastEnd_s_ = 0;
    std::vector<ToneRecord>* log_ = nullptr;
};

}  // namespace zarvoni

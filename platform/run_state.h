// The state of one run of the program. Each floor keeps what it must remember from one call
// to the next in a struct of its own, reached through runState<T>(): made as T{} on first
// use, gone when the run ends. The scope that installs the PC (PcScope) installs a fresh run
// beside it, so every run of the program, and every test, starts as at power-on with
// nothing reset by hand.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace zarvoni {

class RunState {
public:
    RunState() = default;
    ~RunState();  // the pieces go in the reverse order of their making
    RunState(const RunState&) = delete;
    RunState& operator=(const RunState&) = delete;

    template <class T>
    T& get() {
        static const std::size_t slot = newSlot();
        if (slot >= pieces_.size()) pieces_.resize(slot + 1);
        Piece& piece = pieces_[slot];
        if (!piece.object) {
            piece.object = new T{};
            piece.destroy = [](void* p) { delete static_cast<T*>(p); };
            made_.push_back(slot);
        }
        return *static_cast<T*>(piece.object);
    }

private:
    struct Piece {
        void* object = nullptr;
        void (*destroy)(void*) = nullptr;
    };
    static std::size_t newSlot();
    std::vector<Piece> pieces_;
    std::vector<std::size_t> made_;
};

// The run installed now (throws std::logic_error when none is).
RunState& currentRun();

template <class T>
T& runState() {
    return currentRun().get<T>();
}

// Installs a run for its lifetime, and the previous one again afterwards.
class RunScope {
public:
    RunScope();
    ~RunScope();
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

private:
    RunState run_;
    RunState* previous_;
};

}  // namespace zarvoni

/*
 * Runs coroutines as a list of slots: Start takes over the frame and runs it to its first
 * co_await, await_transform stores the wait in the promise, and Tick resumes those that Ready
 * accepts. Routines may start or stop others while running, so depth_ counts the nested passes and
 * Compact removes emptied slots only when it is back to 0. Until then slot indices stay valid.
 */
#include "engine/core/CoroutineScheduler_local.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

// Returning normally from here takes the coroutine to its final suspend point, so Resume sees
// done() and frees the frame.
void Coroutine::promise_type::unhandled_exception() {
    // No exception crosses the frame loop: the routine ends here and the failure is logged.
    try {
        // Rethrows the exception in flight so that the handlers below can tell its type.
        throw;
    } catch (const std::exception& e) {
        LogError("a timed routine stopped with an exception: {}", e.what());
    } catch (...) {
        LogError("a timed routine stopped with an unknown exception");
    }
}

// The deadline is fixed at suspension: at time 10 a wait of 2 gives until = 12. With 0 seconds the
// routine still waits for a later frame, because Ready also compares afterFrame.
std::suspend_always Coroutine::promise_type::await_transform(WaitForSeconds w) {
    wait = {};
    wait.kind = Wait::Kind::Seconds;
    wait.until = scheduler->time().time + w.seconds;
    wait.afterFrame = scheduler->time().frameCount;
    return {};
}
std::suspend_always Coroutine::promise_type::await_transform(WaitForSecondsRealtime w) {
    wait = {};
    wait.kind = Wait::Kind::Realtime;
    wait.until = scheduler->time().unscaledTime + w.seconds;
    wait.afterFrame = scheduler->time().frameCount;
    return {};
}
std::suspend_always Coroutine::promise_type::await_transform(NextFrame) {
    wait = {};
    wait.kind = Wait::Kind::Frame;
    wait.afterFrame = scheduler->time().frameCount;
    return {};
}
// The predicate moves into the promise and lives there until Tick clears the wait.
std::suspend_always Coroutine::promise_type::await_transform(WaitUntil w) {
    wait = {};
    wait.kind = Wait::Kind::Until;
    wait.predicate = std::move(w.predicate);
    wait.afterFrame = scheduler->time().frameCount;
    return {};
}
std::suspend_always Coroutine::promise_type::await_transform(WaitWhile w) {
    wait = {};
    wait.kind = Wait::Kind::While;
    wait.predicate = std::move(w.predicate);
    wait.afterFrame = scheduler->time().frameCount;
    return {};
}

// Coroutine handles do not free their frames, and Start released them from their Coroutine
// objects, so the list must destroy them.
CoroutineScheduler::~CoroutineScheduler() {
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
}

CoroutineHandle CoroutineScheduler::Start(Behaviour& owner, Coroutine routine) {
    Coroutine::Handle h = routine.release();
    if (!h) return {};
    // Must precede the first resume, since await_transform reads the clock through this pointer.
    // The initial suspend guarantees that no body code has run yet.
    h.promise().scheduler = this;
    Routine r;
    // Ids start at 1, which leaves 0 for the empty handle.
    r.id = ++nextId_;
    r.owner = &owner;
    r.handle = h;
    routines_.push_back(r);
    uint64_t id = r.id;
    Resume(routines_.size() - 1);  // runs up to its first wait, like the usual engines
    return {id};
}

bool CoroutineScheduler::Ready(const Coroutine::Wait& w) const {
    switch (w.kind) {
        case Coroutine::Wait::Kind::None: return true;
        case Coroutine::Wait::Kind::Seconds: return time_.frameCount > w.afterFrame && time_.time >= w.until;
        case Coroutine::Wait::Kind::Realtime: return time_.frameCount > w.afterFrame && time_.unscaledTime >= w.until;
        case Coroutine::Wait::Kind::Frame: return time_.frameCount > w.afterFrame;
        // An empty predicate never becomes ready here, whereas WaitWhile treats one as already
        // over.
        case Coroutine::Wait::Kind::Until: return w.predicate && w.predicate();
        case Coroutine::Wait::Kind::While: return !w.predicate || !w.predicate();
    }
    return true;
}

void CoroutineScheduler::Resume(size_t index) {
    ++depth_;
    routines_[index].running = true;
    Coroutine::Handle h = routines_[index].handle;
    h.resume();
    // The vector may have grown during the resume: re-read by index.
    routines_[index].running = false;
    // The frame can be destroyed only now that it is suspended. depth_ is still raised, so Finish
    // empties the slot without shifting others under an outer loop.
    if (h.done() || routines_[index].stopRequested) Finish(index);
    --depth_;
}

void CoroutineScheduler::Finish(size_t index) {
    Routine& r = routines_[index];
    if (r.handle) r.handle.destroy();
    r.handle = {};
    r.owner = nullptr;
    dirty_ = true;
    if (depth_ == 0) Compact();
}

void CoroutineScheduler::Compact() {
    if (!dirty_ || depth_ > 0) return;
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const Routine& r) { return !r.handle; }),
                    routines_.end());
    dirty_ = false;
}

void CoroutineScheduler::Tick() {
    ++depth_;
    // Routines started during this pass land beyond n. With three slots, a fourth added by the
    // second has already run to its first wait in Start and is first checked in the next Tick.
    size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        // Resuming a routine that is not suspended is undefined behaviour, so one that is on the
        // call stack is skipped.
        if (!routines_[i].handle || routines_[i].running) continue;
        if (!Ready(routines_[i].handle.promise().wait)) continue;
        routines_[i].handle.promise().wait = {};
        Resume(i);
    }
    --depth_;
    Compact();
}

void CoroutineScheduler::Stop(CoroutineHandle handle) {
    ++depth_;
    for (size_t i = 0; i < routines_.size(); ++i) {
        if (routines_[i].id != handle.id || !routines_[i].handle) continue;
        // Destroying a frame that is still executing is undefined behaviour; Resume acts on the
        // flag instead.
        if (routines_[i].running) routines_[i].stopRequested = true;  // destroyed once it suspends
        else Finish(i);
        break;
    }
    --depth_;
    Compact();
}

void CoroutineScheduler::StopAll(const Behaviour& owner) {
    ++depth_;
    for (size_t i = 0; i < routines_.size(); ++i) {
        if (routines_[i].owner != &owner || !routines_[i].handle) continue;
        if (routines_[i].running) routines_[i].stopRequested = true;
        else Finish(i);
    }
    --depth_;
    Compact();
}

// Reports false as soon as a stop is requested, even while the routine is finishing its current
// step.
bool CoroutineScheduler::IsRunning(CoroutineHandle handle) const {
    for (auto& r : routines_)
        if (r.id == handle.id) return r.handle && !r.stopRequested;
    return false;
}

// Skips emptied slots but still counts a running routine whose stop is pending.
size_t CoroutineScheduler::count() const {
    return static_cast<size_t>(std::count_if(routines_.begin(), routines_.end(), [](const Routine& r) { return r.handle; }));
}

}  // namespace engine

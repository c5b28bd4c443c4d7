/*
 * Carries what a component does besides its hooks: messages by name, stepwise tasks and delayed
 * calls. StartTask and Invoke append a slot and have the engine schedule the component;
 * RunDueTasks and RunDueInvokes later walk the slots and run those that are due. Cancelling marks
 * a slot and Compact erases it once no walk is on, so running code may start or stop other work.
 */
#include "platform/scene/component.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <limits>
#include <mutex>
#include <set>
#include <string>

#include "platform/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/time.h"

namespace fc {

Component::~Component() { KillAll(); }

// The first type asked about gets 0, the next 1. As keeps its answers in bits for slots 0 to 63
// and uses a plain dynamic_cast beyond them.
uint32_t component_detail::NextTypeSlot() {
  static std::atomic<uint32_t> next{0};
  return next++;
}

namespace {

// A sender and a handler that disagree on the argument's type is a fault in the game's code;
// say so once per message name rather than every frame.
void ReportWrongArgument(const std::string& name) {
  static std::mutex m;
  static std::set<std::string> reported;
  std::lock_guard<std::mutex> lock(m);
  if (reported.insert(name).second) {
    std::fprintf(stderr, "farcorner: message \"%s\" sent with an argument its handler does not take\n", name.c_str());
  }
}

}  // namespace

Transform& Component::transform() const { return owner_->transform; }

bool Component::HandleMessage(const std::string& name, const std::any& arg) {
  bool handled = false;
  // Index walk: a handler may register more handlers.
  for (size_t i = 0; i < handlers_.size(); ++i) {
    if (handlers_[i].name == name) {
      // Called through a copy: a handler that registers another can make handlers_ reallocate and
      // move the function being run.
      auto fn = handlers_[i].fn;
      if (fn(arg)) {
        handled = true;
      } else {
        ReportWrongArgument(name);
      }
    }
  }
  return handled;
}

bool Component::HandlesMessage(const std::string& name) const {
  return std::any_of(handlers_.begin(), handlers_.end(), [&](const Handler& h) { return h.name == name; });
}

void Component::RunSlot(TaskSlot& slot) {
  slot.running = true;
  ++walkDepth_;
  slot.task.Resume();
  --walkDepth_;
  slot.running = false;
  if (slot.cancelled || slot.task.Done()) slot.task.Reset();
}

void Component::StartTask(Task task) {
  if (!task.Valid()) return;
  tasks_.push_back(std::make_unique<TaskSlot>());
  TaskSlot* slot = tasks_.back().get();
  slot->task = std::move(task);
  // The pointer holds even if this first step starts further tasks: the vector may reallocate, but
  // each slot has its own allocation.
  RunSlot(*slot);
  Compact();
  if (!tasks_.empty()) Schedule();
}

void Component::Schedule() {
  if (!scheduled && Engine::HasCurrent()) Engine::Current().Schedule(this);
}

bool Component::HasPending() const {
  for (auto& s : tasks_)
    if (!s->cancelled && !s->task.Done()) return true;
  for (auto& s : invokes_)
    if (!s->cancelled) return true;
  return false;
}

double Component::SecondsUntilDue(double gameTime, double realTime, float timeScale) const {
  double best = std::numeric_limits<double>::infinity();
  for (auto& s : tasks_)
    if (!s->cancelled && !s->running) best = std::min(best, s->task.SecondsUntilDue(gameTime, realTime, timeScale));
  for (auto& s : invokes_) {
    if (s->cancelled) continue;
    // Turns game seconds into real ones: due at 10, now 8 and a scale of 2 give about 1 second. At
    // scale 0 delayed calls add nothing. The 1e-6 matches the tolerance in RunDueInvokes.
    if (timeScale > 0) best = std::min(best, std::max(0.0, (s->due - 1e-6 - gameTime) / timeScale));
  }
  return best;
}

void Component::StopAllTasks() {
  for (auto& s : tasks_) {
    s->cancelled = true;
    // A running task cannot be destroyed under its own feet; RunSlot frees it when it yields.
    if (!s->running) s->task.Reset();
  }
  Compact();
}

size_t Component::RunningTaskCount() const {
  size_t n = 0;
  for (auto& s : tasks_)
    if (!s->cancelled && !s->task.Done()) ++n;
  return n;
}

void Component::RunDueTasks(int64_t frame, double gameTime, double realTime) {
  const size_t n = tasks_.size();  // tasks started during this walk wait for the next frame
  ++walkDepth_;
  for (size_t i = 0; i < n && i < tasks_.size(); ++i) {
    TaskSlot* s = tasks_[i].get();
    if (s->cancelled || s->running) continue;
    if (s->task.Due(frame, gameTime, realTime)) RunSlot(*s);
  }
  --walkDepth_;
  Compact();
}

void Component::Compact() {
  // Erasing during a walk would shift its indices and free the slot being run. Walks nest, hence a
  // depth and not a flag; the outermost one compacts at its end.
  if (walkDepth_ > 0) return;
  std::erase_if(tasks_, [](const std::unique_ptr<TaskSlot>& s) { return !s->running && !s->task.Valid(); });
  std::erase_if(invokes_, [](const std::unique_ptr<InvokeSlot>& s) { return s->cancelled; });
}

void Component::Invoke(const std::string& handlerName, float delaySeconds) {
  // The name is looked up when the call falls due, so a handler registered meanwhile is found. One
  // that takes a value gets an empty argument and does not run.
  Invoke([this, handlerName] { HandleMessage(handlerName, {}); }, delaySeconds);
}

void Component::Invoke(std::function<void()> fn, float delaySeconds) {
  auto slot = std::make_unique<InvokeSlot>();
  slot->fn = std::move(fn);
  slot->due = Time::time() + delaySeconds;
  invokes_.push_back(std::move(slot));
  Schedule();
}

void Component::CancelInvoke() {
  for (auto& s : invokes_) s->cancelled = true;
  Compact();
}

bool Component::IsInvoking() const {
  return std::any_of(invokes_.begin(), invokes_.end(), [](auto& s) { return !s->cancelled; });
}

void Component::RunDueInvokes(double gameTime) {
  // Calls added during this walk land at n or later and wait for another one, so a call that
  // re-arms itself with no delay cannot loop here.
  const size_t n = invokes_.size();
  ++walkDepth_;
  for (size_t i = 0; i < n && i < invokes_.size(); ++i) {
    InvokeSlot* s = invokes_[i].get();
    if (s->cancelled || gameTime + 1e-6 < s->due) continue;
    s->cancelled = true;  // runs once
    auto fn = s->fn;
    fn();
  }
  --walkDepth_;
  Compact();
}

void Component::KillAll() {
  for (auto& s : tasks_) {
    s->cancelled = true;
    if (!s->running) s->task.Reset();
  }
  for (auto& s : invokes_) s->cancelled = true;
  Compact();
  // Without this the engine's list would keep a pointer to a destroyed component.
  if (scheduled && Engine::HasCurrent()) Engine::Current().Unschedule(this);
}

}  // namespace fc

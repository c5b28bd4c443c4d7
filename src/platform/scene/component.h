#pragma once
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/task/task.h"

namespace fc {

class GameObject;
class Transform;
class Collider2D;

namespace component_detail {
uint32_t NextTypeSlot();
// A small number per component type asked about, in the order first asked.
template <class T>
uint32_t TypeSlot() {
  static const uint32_t slot = NextTypeSlot();
  return slot;
}
}  // namespace component_detail

// Base of every behaviour on a scene object.
// Hooks: Awake when added (for a template copy: after all its components exist); Start once
// before its first Update; Update every frame while the object is active; OnDestroy when the
// object goes at the end of a frame or with its scene. Hooks run on the main thread and may
// create or destroy objects: destruction is deferred, creations join the walk next frame.
// The engine learns from the base Start and Update that a type has none of its own and then
// leaves its components out of the per-frame walks: an override must not call them.
class Component {
 public:
  virtual ~Component();
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject* gameObject() const { return owner_; }
  Transform& transform() const;

  virtual void Awake() {}
  virtual void Start() { noStart_ = true; }
  virtual void Update() { noUpdate_ = true; }
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter2D(Collider2D*) {}

  bool enabled = true;

  // Messages by name, with at most one argument. A handler takes nothing or one value.
  template <class F>
  void OnMessage(std::string name, F f) {
    if constexpr (std::is_invocable_v<F>) {
      handlers_.push_back({std::move(name), [f](const std::any&) {
                             f();
                             return true;
                           }});
    } else {
      handlers_.push_back({std::move(name), [f](const std::any& a) { return CallWithArg(f, a); }});
    }
  }
  // True when a handler of that name ran. A handler whose argument is of another type does not
  // run and does not count: the sender learns the message went nowhere (reported once a name).
  bool HandleMessage(const std::string& name, const std::any& arg);
  bool HandlesMessage(const std::string& name) const;

  // Starts a stepwise task; its first step runs before this returns.
  void StartTask(Task task);
  // Ends every task of this component; a running one ends as soon as it yields.
  void StopAllTasks();
  size_t RunningTaskCount() const;

  // Delayed calls, in game time. By name: a message handler of this component.
  void Invoke(const std::string& handlerName, float delaySeconds);
  void Invoke(std::function<void()> fn, float delaySeconds);
  void CancelInvoke();
  bool IsInvoking() const;

  // Engine side.
  void AttachTo(GameObject* owner) { owner_ = owner; }
  bool started() const { return started_; }
  void MarkStarted() { started_ = true; }
  void RunDueTasks(int64_t frame, double gameTime, double realTime);
  void RunDueInvokes(double gameTime);
  void KillAll();
  // Real seconds until a task or delayed call of this component is due (0: next frame;
  // infinity: nothing pending).
  double SecondsUntilDue(double gameTime, double realTime, float timeScale) const;
  bool HasPending() const;
  bool noStart() const { return noStart_; }
  bool noUpdate() const { return noUpdate_; }
  void SetNoStart() { noStart_ = true; }
  void SetNoUpdate() { noUpdate_ = true; }
  uint32_t index() const { return index_; }
  void SetIndex(uint32_t i) { index_ = i; }
  bool scheduled = false;  // in the engine's list of components with tasks or delayed calls

  // This component as a T, or null: dynamic_cast's answer. A component's type never changes,
  // so the answer is kept (a bit per type) and later asks cost a bit test; a frame asks it
  // hundreds of times.
  template <class T>
  T* As() {
    if constexpr (std::is_base_of_v<Component, T> && !std::is_same_v<T, Component>) {
      const uint32_t slot = component_detail::TypeSlot<T>();
      if (slot < 64) {
        const uint64_t bit = uint64_t{1} << slot;
        if (!(typeKnown_ & bit)) {
          typeKnown_ |= bit;
          if (dynamic_cast<T*>(this)) typeIs_ |= bit;
        }
        return (typeIs_ & bit) ? static_cast<T*>(this) : nullptr;
      }
    }
    return dynamic_cast<T*>(this);
  }

 private:
  template <class F>
  static bool CallWithArg(F& f, const std::any& a) {
    using Arg = std::decay_t<typename ArgOf<decltype(&F::operator())>::type>;
    const Arg* v = std::any_cast<Arg>(&a);
    if (v) f(*v);
    return v != nullptr;
  }
  template <class M>
  struct ArgOf;
  template <class C, class R, class A>
  struct ArgOf<R (C::*)(A) const> {
    using type = A;
  };
  template <class C, class R, class A>
  struct ArgOf<R (C::*)(A)> {
    using type = A;
  };

  struct Handler {
    std::string name;
    std::function<bool(const std::any&)> fn;
  };
  struct TaskSlot {
    Task task;
    bool running = false;
    bool cancelled = false;
  };
  struct InvokeSlot {
    std::function<void()> fn;
    double due = 0;
    bool cancelled = false;
  };
  void RunSlot(TaskSlot& slot);
  void Compact();
  void Schedule();

  GameObject* owner_ = nullptr;
  bool started_ = false;
  bool noStart_ = false, noUpdate_ = false;  // the base Start / Update ran: none of its own
  uint32_t index_ = 0;                       // place among its object's components
  std::vector<Handler> handlers_;
  std::vector<std::unique_ptr<TaskSlot>> tasks_;
  std::vector<std::unique_ptr<InvokeSlot>> invokes_;
  int walkDepth_ = 0;
  uint64_t typeKnown_ = 0, typeIs_ = 0;  // for As: asked about, and is, the type of each slot
};

}  // namespace fc

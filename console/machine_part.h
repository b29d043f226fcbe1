// The machine's state as parts that reset as one. Every group keeps its state in records of its
// own; each record is a MachinePart<T>, which links itself into one list when the program starts,
// so that resetMachine() finds every record without a list kept by hand. A group includes only
// groups below it, so no single record could hold them all by value: the list is how the one
// reset reaches records it cannot name. The head of the list is constant-initialised, so a part
// may link itself in whatever order the files' static initialisation runs.
//
// A part resets by assignment from a fresh T{}, or by its own reset where it holds a resource
// (a libvterm handle, an open film or file), which must be closed rather than dropped. Parts
// reset from the highest layer down, so that what is closed first may still use what lies below
// it (a film presents the screen once more before the display goes back to power-on).
#pragma once

#include <concepts>
#include <memory>

namespace zavo {

// The groups from the bottom up; a group above may use every group below it.
enum class MachineLayer {
  root,
  sound,
  display,
  dos,
  input,
  capture,
  events,
  terminal,
  interpreter,
  pictures,
  desktop,
  shell,
};

class MachinePartLink {
 public:
  MachinePartLink(const MachinePartLink&) = delete;
  MachinePartLink& operator=(const MachinePartLink&) = delete;

  const char* name() const { return name_; }
  MachineLayer layer() const { return layer_; }
  MachinePartLink* next() const { return next_; }

  virtual void reset() = 0;
  // A copy of the record, and whether the record is the same as one: how a reset is seen to put
  // a record back. A record that holds a resource cannot be copied; its copy is a fresh one.
  virtual std::shared_ptr<const void> copy() const = 0;
  virtual bool sameAs(const void* copy) const = 0;

 protected:
  MachinePartLink(const char* name, MachineLayer layer);
  ~MachinePartLink() = default;

 private:
  const char* name_;
  MachineLayer layer_;
  MachinePartLink* next_ = nullptr;
};

// The parts, the highest layer first.
MachinePartLink* firstMachinePart();

template <class T>
requires std::default_initializable<T> && std::equality_comparable<T>
class MachinePart final : public MachinePartLink {
 public:
  using OwnReset = void (*)();

  // ownReset: what closes the record's resources and puts it back; nullptr: value = T{}.
  explicit MachinePart(const char* name, MachineLayer layer, OwnReset ownReset = nullptr)
      : MachinePartLink(name, layer), ownReset_(ownReset) {}

  T value{};

  void reset() override {
    if (ownReset_) {
      ownReset_();
    } else {
      value = T{};
    }
  }
  std::shared_ptr<const void> copy() const override {
    if constexpr (std::copy_constructible<T>) {
      return std::make_shared<const T>(value);
    } else {
      return std::make_shared<const T>();
    }
  }
  bool sameAs(const void* copy) const override { return value == *static_cast<const T*>(copy); }

 private:
  OwnReset ownReset_;
};

}  // namespace zavo

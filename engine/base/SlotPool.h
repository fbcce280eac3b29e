#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace engine {

// Values in reusable slots, named by handles that carry their slot's generation: once a value
// has gone, its handles find nothing, even after the slot holds another value. `Handle` is an
// aggregate {index, generation}; generation 0 never names a value.
template <class T, class Handle>
class SlotPool {
  public:
    // The most recently freed slot is used first.
    Handle add(T value) {
        std::uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = static_cast<std::uint32_t>(slots_.size());
            slots_.emplace_back();
        }
        Slot& slot = slots_[index];
        slot.value.emplace(std::move(value));
        return Handle{index, slot.generation};
    }

    // nullptr for a stale handle.
    T* find(Handle handle) {
        if (handle.generation == 0 || handle.index >= slots_.size()) return nullptr;
        Slot& slot = slots_[handle.index];
        return slot.value && slot.generation == handle.generation ? &*slot.value : nullptr;
    }
    const T* find(Handle handle) const { return const_cast<SlotPool*>(this)->find(handle); }

    // Takes the value out and makes every handle to it stale; nothing for a stale handle. The
    // pool is settled before the value is handed back, so its destruction may use the pool.
    std::optional<T> take(Handle handle) {
        if (!find(handle)) return std::nullopt;
        Slot& slot = slots_[handle.index];
        std::optional<T> value = std::move(slot.value);
        slot.value.reset();
        if (++slot.generation == 0) slot.generation = 1;
        free_.push_back(handle.index);
        return value;
    }

    std::size_t size() const { return slots_.size() - free_.size(); }

    // f(handle, value) for every value, in slot order. f may take values but not add any.
    template <class F>
    void forEach(F&& f) {
        for (std::uint32_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].value) f(Handle{i, slots_[i].generation}, *slots_[i].value);
    }

  private:
    struct Slot {
        std::uint32_t generation = 1;
        std::optional<T> value;
    };
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
};

}  // namespace engine

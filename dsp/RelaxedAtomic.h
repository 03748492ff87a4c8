#pragma once

#include <atomic>

namespace Vexor
{
// A value written by the audio thread and polled by the editor. Relaxed ordering is
// enough because each reader only wants a recent value of this one field, never a
// consistent snapshot of several; on x86 the loads and stores are plain moves.
template <typename T>
class RelaxedAtomic
{
public:
    constexpr RelaxedAtomic() noexcept
        : value{}
    {
    }
    // explicit, so mixed expressions such as `flag ? 1.0 : field` convert to T
    explicit constexpr RelaxedAtomic (T initial) noexcept
        : value (initial)
    {
    }
    RelaxedAtomic (const RelaxedAtomic& other) noexcept
        : value (other.load())
    {
    }

    RelaxedAtomic& operator= (const RelaxedAtomic& other) noexcept
    {
        store (other.load());
        return *this;
    }

    RelaxedAtomic& operator= (T newValue) noexcept
    {
        store (newValue);
        return *this;
    }

    operator T() const noexcept { return load(); }

    T load() const noexcept { return value.load (std::memory_order_relaxed); }
    void store (T newValue) noexcept { value.store (newValue, std::memory_order_relaxed); }

private:
    static_assert (std::atomic<T>::is_always_lock_free, "meter values must never lock");

    std::atomic<T> value;
};
} // namespace Vexor

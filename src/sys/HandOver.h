#pragma once
// HandOver: one object handed from one thread to another, owned all along:
// Put leaves it for the other thread (dropping one that was not taken),
// Take takes it, or nothing. Lock-free, so that a thread that only waits
// needs no lock of the standard library's.

#include <atomic>
#include <memory>

template <typename T>
class HandOver {
public:
    HandOver() = default;
    ~HandOver() { Take(); }
    HandOver(const HandOver&) = delete;
    HandOver& operator=(const HandOver&) = delete;

    void Put(std::unique_ptr<T> object) { std::unique_ptr<T> dropped(slot_.exchange(object.release())); }
    std::unique_ptr<T> Take() { return std::unique_ptr<T>(slot_.exchange(nullptr)); }

private:
    std::atomic<T*> slot_{nullptr};
};

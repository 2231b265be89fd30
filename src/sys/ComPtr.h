#pragma once
// ComPtr: owns one reference to a COM object and releases it when it goes.

#include <utility>

template <typename Interface>
class ComPtr {
public:
    ComPtr() = default;
    // Takes over a reference that the caller holds.
    explicit ComPtr(Interface* object) : object_(object) {}
    ~ComPtr() { reset(); }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ComPtr(ComPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    ComPtr& operator=(ComPtr&& other) noexcept
    {
        if (this != &other)
            reset(std::exchange(other.object_, nullptr));
        return *this;
    }

    Interface* get() const { return object_; }
    Interface* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    void reset(Interface* object = nullptr)
    {
        if (object_)
            object_->Release();
        object_ = object;
    }
    // For a function that hands out a new reference.
    void** put()
    {
        reset();
        return reinterpret_cast<void**>(&object_);
    }

private:
    Interface* object_ = nullptr;
};

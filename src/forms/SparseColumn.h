#pragma once
// One value per line of a list, where most lines hold the default value: no
// storage at all until a line holds another one, and then only up to the
// last line that does. Lines past the stored ones read as the default.

#include <cstddef>
#include <vector>

template <typename Value>
class SparseColumn {
public:
    // The value of the line that follows `lines` lines.
    void Append(size_t lines, Value value)
    {
        if (value == Value{} && lines >= values_.size())
            return;
        values_.resize(lines, Value{});
        values_.push_back(value);
    }
    Value At(size_t line) const { return line < values_.size() ? values_[line] : Value{}; }
    // Line `to` (not after `from`) takes the value of line `from`.
    void MoveDown(size_t from, size_t to)
    {
        if (to < values_.size())
            values_[to] = At(from);
    }
    // A stored line (one not after the last that holds a value) takes another value.
    void SetStored(size_t line, Value value)
    {
        if (line < values_.size())
            values_[line] = value;
    }
    // Any line, within `lines`, takes another value.
    void Set(size_t line, Value value)
    {
        if (line >= values_.size()) {
            if (value == Value{})
                return;
            values_.resize(line + 1, Value{});
        }
        values_[line] = value;
    }
    void Truncate(size_t lines)
    {
        if (lines < values_.size())
            values_.resize(lines);
    }

private:
    std::vector<Value> values_;
};

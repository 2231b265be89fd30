#pragma once
// Small helpers shared by the benchmarks: a monotonic clock and the
// "name ratio" output lines.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

inline double Seconds()
{
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

template <typename Work>
double TimeOf(Work&& work)
{
    const double start = Seconds();
    work();
    return Seconds() - start;
}

// A 40-byte address, distinct for each index.
inline std::string BenchAddress(int index)
{
    char text[64];
    std::snprintf(text, sizeof text, "http://www.example.com/pages/%010d.htm", index);
    return text;
}

inline void PrintRatio(const char* name, double ratio)
{
    std::printf("%s %.2f\n", name, ratio);
    std::fflush(stdout);
}

// The two sides of a round of a comparison, the floor first in even rounds
// and the work first in odd ones.
template <typename Floor, typename Work>
void InTurn(size_t round, Floor&& floor, Work&& work)
{
    if (round % 2 == 0) {
        floor();
        work();
    } else {
        work();
        floor();
    }
}

// A comparison measured in paired rounds: each round times the work and its
// floor one right after the other, in alternating order, so that both meet
// the same moment of a shared machine. The median of the rounds' ratios is
// the figure; a hiccup moves one round, not the median. The middle half of
// the ratios is the spread printed beside it.
class PairedRatios {
public:
    void Add(double work, double floor)
    {
        works_.push_back(work);
        floors_.push_back(floor);
        ratios_.push_back(work / floor);
    }
    // Times a pair of callables, the floor first in even rounds.
    template <typename Work, typename Floor>
    void Measure(Work&& work, Floor&& floor)
    {
        double workTime = 0, floorTime = 0;
        InTurn(ratios_.size(), [&] { floorTime = TimeOf(floor); }, [&] { workTime = TimeOf(work); });
        Add(workTime, floorTime);
    }

    double Ratio() const { return Quantile(ratios_, 0.5); }
    double Low() const { return Quantile(ratios_, 0.25); }
    double High() const { return Quantile(ratios_, 0.75); }
    double Work() const { return Quantile(works_, 0.5); }
    double Floor() const { return Quantile(floors_, 0.5); }
    size_t Rounds() const { return ratios_.size(); }

private:
    static double Quantile(std::vector<double> values, double at)
    {
        if (values.empty())
            return 0;
        std::sort(values.begin(), values.end());
        const double position = at * static_cast<double>(values.size() - 1);
        const size_t below = static_cast<size_t>(position);
        const size_t above = std::min(below + 1, values.size() - 1);
        return values[below] + (values[above] - values[below]) * (position - static_cast<double>(below));
    }

    std::vector<double> works_, floors_, ratios_;
};

// "name 1.02  (spread 0.99-1.05 over 15 rounds)"
inline void PrintRatio(const char* name, double ratio, double low, double high, size_t rounds)
{
    std::printf("%s %.2f  (spread %.2f-%.2f over %zu rounds)\n", name, ratio, low, high, rounds);
    std::fflush(stdout);
}

inline void PrintRatio(const char* name, const PairedRatios& pairs)
{
    PrintRatio(name, pairs.Ratio(), pairs.Low(), pairs.High(), pairs.Rounds());
}

// Running extent of a series of doubles.
//
// Follows values as they arrive and keeps their count, smallest and largest value, passing over
// the no-value number NullDouble, so a caller finds the extent of a set of coordinates in one
// pass without filtering missing values first (the network plot takes its extent this way).
#pragma once

class SeriesStats {
public:
    SeriesStats() = default;

    // Takes one value; a value exactly equal to NullDouble changes nothing.
    void Add(double value);

    int GetCount() const { return m_count; }
    // 0 while no value has been taken.
    double GetMinimum() const { return m_minimum; }
    double GetMaximum() const { return m_maximum; }

private:
    int m_count = 0;
    double m_minimum = 0.0;
    double m_maximum = 0.0;
};

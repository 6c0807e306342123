/*
 * Keeps a running count, minimum and maximum of added doubles, skipping NullDouble; the first
 * counted value sets both bounds.
 */
#include "Utils/SeriesStats.h"

#include "App/ApplicationConstants.h"

void SeriesStats::Add(double value)
{
    if (value == NullDouble)
        return;
    if (m_count == 0) {
        m_minimum = value;
        m_maximum = value;
    } else {
        if (value < m_minimum)
            m_minimum = value;
        if (value > m_maximum)
            m_maximum = value;
    }
    ++m_count;
}

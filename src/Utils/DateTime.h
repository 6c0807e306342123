// Date and time values.
//
// A date-time is a double counting days since 30 December 1899 00:00, the time of day being the
// fraction (so 1.5 is 31 December 1899 at noon). This is the form the settings file, the EPSG
// revision dates and the project files are written from. A date alone has no fraction.
#pragma once

#include <string>

using DateTime = double;

struct DateTimeParts {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// True for a real calendar day (proleptic Gregorian, years 1 to 9999).
bool IsValidDate(int year, int month, int day);

// The date-time of a calendar moment. Returns false (and leaves `out` alone) when a part is out of
// range: month 1-12, day of that month, hour 0-23, minute 0-59, second 0-59, millisecond 0-999.
bool TryEncodeDateTime(const DateTimeParts &parts, DateTime &out);
bool TryEncodeDate(int year, int month, int day, DateTime &out);
// Reads "year-month-day" (month and day of one or two digits, "2019-5-7" as well as
// "2019-05-07") into a date; false when the text does not start with three such numbers or they
// form no calendar day. The one reader of stored dates (EPSG revision dates, database columns).
bool TryParseYearMonthDay(const std::string &text, DateTime &out);

// The calendar parts of a date-time, rounded to the nearest millisecond.
DateTimeParts DecodeDateTime(DateTime value);

// The current local date and time, and today's date without a time part.
DateTime NowDateTime();
DateTime TodayDate();

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>

#include "framework/core/kvGenerics.h"

int64_t kvGenericsImpl::GetUTCTime() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

void kvGenericsImpl::Sleep(float seconds) {
    // NaN, negative and absurd values would make the conversion to an integer undefined.
    if (!(seconds > 0.0f)) return;
    double micros = std::min(double(seconds) * 1e6, 1e15);
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int64_t>(micros)));
}

void kvGenericsImpl::GetLocalDateTime(int* year, int* month, int* day, int* hour, int* minute, int* second,
                                      int* dayOfYear, long* when) {
    std::time_t t = when ? static_cast<std::time_t>(*when) : std::time(nullptr);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return;  // out of the calendar's range: outputs stay as they were
    if (year) *year = tm.tm_year + 1900;
    if (month) *month = tm.tm_mon;
    if (day) *day = tm.tm_mday;
    if (hour) *hour = tm.tm_hour;
    if (minute) *minute = tm.tm_min;
    if (second) *second = tm.tm_sec;
    if (dayOfYear) *dayOfYear = tm.tm_yday;
}

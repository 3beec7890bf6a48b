#pragma once

// The classic region code of the user's locale: the number the stored scan
// and OCR settings keep for a language and country (0 United States and every
// locale without a number of its own). Main thread for the test hook; any
// thread otherwise.

#include <QLocale>

#include <cstdint>
#include <optional>

namespace RegionCode {

// The code of the system locale, or of the locale a test installed.
std::int16_t current();
std::int16_t forLocale(const QLocale& locale);
// Replaces the system locale for current(); nullopt restores it.
void setLocaleForTest(std::optional<QLocale> locale);

} // namespace RegionCode

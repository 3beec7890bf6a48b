/*
 * Converts recognition records between an editable text form and the bytes of the parameter data.
 * In the text, a device line opens a record and the lines after it fill that record until the next
 * device line. describe() writes the same keywords that parseDescription() reads, so its output
 * can be parsed again. recognitionData() passes each record through recordBytes() and has build()
 * wrap them all in a single block; it does not call validate(), so checking is up to the caller.
 */
#include "ParamDescription.h"

#include <cstdio>
#include <sstream>

namespace PluvParam {

namespace {

// Base 0 lets the prefix decide: 0x10 is 16, and 010 is read as octal 8. Comparing used with the
// length turns away words such as 12abc, where only the start is a number.
bool number(const std::string& word, long long* value)
{
    try {
        std::size_t used = 0;
        *value = std::stoll(word, &used, 0);
        return used == word.size();
    } catch (...) {
        // std::stod's out-of-range and invalid-argument both mean the word is not a number.
        return false;
    }
}

// Sixteen characters are enough, since a 32-bit value needs at most 0x, eight digits and the
// terminator.
std::string hex(unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

} // namespace

// Clears the list first. On failure, it returns false with a reason in error, and records may hold
// the devices read so far.
bool parseDescription(const std::string& text, std::vector<DeviceRecord>* records, std::string* error)
{
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    records->clear();
    while (std::getline(lines, line)) {
        ++lineNumber;
        // A # cuts the rest of its line wherever it stands; a line left empty by this is skipped
        // but still counted for messages.
        if (const std::size_t hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::string key;
        if (!(words >> key))
            continue;
        std::vector<long long> values;
        for (std::string word; words >> word;) {
            long long value = 0;
            if (!number(word, &value)) {
                *error = "line " + std::to_string(lineNumber) + ": '" + word + "' is not a number";
                return false;
            }
            values.push_back(value);
        }
        auto fail = [&](const std::string& why) {
            *error = "line " + std::to_string(lineNumber) + ": " + why;
            return false;
        };
        auto need = [&](std::size_t count) { return values.size() == count; };
        if (key == "device") {
            if (!need(1))
                return fail("device takes one id");
            // Whatever the text does not mention keeps the defaults of Record, such as a divisor
            // of 1000.
            Record record;
            record.ranges.clear();
            records->emplace_back(static_cast<std::uint16_t>(values[0]), record);
            continue;
        }
        if (records->empty())
            return fail("a value before the first device line");
        // Fetched anew for each line, because adding a device can move the records in memory.
        Record& r = records->back().second;
        // A known key with a wrong number of values or a bad index falls through to the last
        // branch: "ratio 8 1 1" is reported as 'ratio' with 3 values not understood.
        if (key == "ratio" && need(3) && values[0] >= 0 && values[0] < 8) {
            r.ratios[std::size_t(values[0])] = {std::int32_t(values[1]), std::int32_t(values[2])};
        } else if (key == "config" && need(4)) {
            for (std::size_t k = 0; k < 4; ++k)
                r.configCodes[k] = static_cast<std::uint8_t>(values[k]);
        } else if (key == "algorithm" && need(4)) {
            for (std::size_t k = 0; k < 4; ++k)
                r.algorithm[k] = static_cast<std::uint8_t>(values[k]);
        } else if (key == "gamma-ratio" && need(2)) {
            r.gammaRatio = {std::int32_t(values[0]), std::int32_t(values[1])};
        } else if (key == "word" && need(2)) {
            r.gammaWords[std::uint32_t(values[0])] = std::uint32_t(values[1]);
        } else if (key == "divisor" && need(1)) {
            r.divisor = std::uint32_t(values[0]);
        } else if (key == "log-floor" && need(1)) {
            r.logFloor = std::int32_t(values[0]);
        } else if (key == "range" && need(7)) {
            RangeRow row {std::int32_t(values[0]), std::int32_t(values[1]), {}};
            for (std::size_t j = 0; j < 5; ++j)
                row.thresholds[j] = std::int32_t(values[2 + j]);
            // Range lines add up in their order, whereas repeating another key replaces its
            // earlier value.
            r.ranges.push_back(row);
        } else {
            return fail("'" + key + "' with " + std::to_string(values.size()) + " values is not understood");
        }
    }
    if (records->empty()) {
        *error = "no device";
        return false;
    }
    return true;
}

std::string describe(const std::vector<DeviceRecord>& records)
{
    std::ostringstream out;
    for (const auto& [device, r] : records) {
        out << "device " << hex(device) << '\n';
        for (std::size_t k = 0; k < 8; ++k)
            out << "ratio " << k << ' ' << r.ratios[k].numerator << ' ' << r.ratios[k].denominator << '\n';
        out << "config";
        for (std::uint8_t code : r.configCodes)
            out << ' ' << hex(code);
        out << "\nalgorithm";
        // The cast prints a number; streamed directly, a uint8_t would come out as a character.
        for (std::uint8_t a : r.algorithm)
            out << ' ' << int(a);
        out << "\ngamma-ratio " << r.gammaRatio.numerator << ' ' << r.gammaRatio.denominator << '\n';
        for (const auto& [offset, value] : r.gammaWords)
            out << "word " << hex(offset) << ' ' << value << '\n';
        out << "divisor " << r.divisor << "\nlog-floor " << r.logFloor << '\n';
        for (const RangeRow& row : r.ranges) {
            out << "range " << row.lowDpi << ' ' << row.highDpi;
            for (std::int32_t t : row.thresholds)
                out << ' ' << t;
            out << '\n';
        }
    }
    return out.str();
}

// Device entries keep the order of the records. An empty list still yields a block without
// devices, 32 + 16 + 48 = 96 bytes.
Bytes recognitionData(const std::vector<DeviceRecord>& records)
{
    Block block;
    block.id = 0x10500;
    for (const auto& [device, record] : records) {
        DeviceEntry entry;
        entry.device = device;
        entry.data = recordBytes(record);
        block.devices.push_back(entry);
    }
    Description description;
    description.blocks.push_back(block);
    return build(description);
}

} // namespace PluvParam

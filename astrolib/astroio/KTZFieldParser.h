// Formatted stream extraction of one number from a range of characters.
#ifndef KTZFIELDPARSER_H
#define KTZFIELDPARSER_H

#include <cstddef>
#include <cstdint>
#include <istream>
#include <streambuf>
#include <string>

namespace ktz {
namespace ktzastroio {

// Extracts numbers from text fields exactly as "stream >> value" does in the
// classic locale with decimal base: leading white space is skipped, the number
// ends at the first character that cannot continue it, whatever follows is
// ignored. Fails on a field of blanks, on text that does not begin a number,
// on an exponent mark without digits and on values out of the type's range.
//
// The stream reads the caller's characters in place, so a parse allocates
// nothing; one parser serves any number of fields.
class KTZFieldParser {
public:
    KTZFieldParser();

    KTZFieldParser(const KTZFieldParser&) = delete;
    KTZFieldParser& operator=(const KTZFieldParser&) = delete;

    // The characters [text, text + length). True when a number was extracted;
    // on failure the output holds what the extraction left there (unchanged
    // for a blank field, 0 when no number could be read).
    template <typename T>
    bool Parse(const char* text, std::size_t length, T* value)
    {
        buffer.Set(text, length);
        stream.clear();
        stream >> *value;
        return !stream.fail();
    }

    template <typename T>
    bool Parse(const std::string& text, T* value)
    {
        return Parse(text.data(), text.size(), value);
    }

private:
    // Read-only view of a character range.
    class RangeBuffer : public std::streambuf {
    public:
        void Set(const char* text, std::size_t length)
        {
            char* first = const_cast<char*>(text);  // never written through
            setg(first, first, first + length);
        }
    };

    RangeBuffer buffer;
    std::istream stream;
};

}  // namespace ktzastroio
}  // namespace ktz

#endif

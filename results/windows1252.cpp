#include "results/windows1252.h"

#include <iconv.h>

#include <cerrno>
#include <system_error>

namespace battues {

namespace {

constexpr char unconvertible_mark = '?';
const iconv_t no_converter = reinterpret_cast<iconv_t>(-1);
const std::size_t conversion_failed = static_cast<std::size_t>(-1);

// Owns one iconv descriptor.
class Converter {
public:
    Converter() : descriptor_(iconv_open("WINDOWS-1252", "UTF-8")) {
        if (descriptor_ == no_converter)
            throw std::system_error(errno, std::generic_category(),
                                    "no UTF-8 to Windows-1252 converter");
    }
    ~Converter() { iconv_close(descriptor_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    iconv_t get() const { return descriptor_; }

private:
    iconv_t descriptor_;
};

bool isContinuationByte(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// How many bytes to step over where the converter stopped: a whole well-formed UTF-8 character
// (one Windows-1252 lacks), or a single byte when the sequence is malformed, so that each bad
// byte gives its own mark and the valid text after it is kept.
std::size_t bytesToSkip(const char* at, std::size_t left) {
    const auto lead = static_cast<unsigned char>(at[0]);
    std::size_t length = 1;
    if ((lead & 0xE0) == 0xC0)
        length = 2;
    else if ((lead & 0xF0) == 0xE0)
        length = 3;
    else if ((lead & 0xF8) == 0xF0)
        length = 4;
    if (length > left) return 1;
    for (std::size_t i = 1; i < length; ++i)
        if (!isContinuationByte(static_cast<unsigned char>(at[i]))) return 1;
    return length;
}

}  // namespace

std::string utf8ToWindows1252(std::string_view utf8) {
    Converter converter;
    // Windows-1252 is one byte a character, so the result is never longer than the input.
    std::string result(utf8.size(), '\0');
    char* in = const_cast<char*>(utf8.data());  // iconv's signature; it does not write there
    std::size_t in_left = utf8.size();
    char* out = result.data();
    std::size_t out_left = result.size();

    while (in_left > 0) {
        if (iconv(converter.get(), &in, &in_left, &out, &out_left) != conversion_failed) break;
        if (errno == E2BIG) {
            const std::size_t written = result.size() - out_left;
            result.resize(result.size() * 2 + 16);
            out = result.data() + written;
            out_left = result.size() - written;
            continue;
        }
        // EILSEQ (a character Windows-1252 lacks, or malformed UTF-8) or EINVAL (a sequence cut
        // short at the end): mark it and go on after it.
        if (out_left == 0) {
            const std::size_t written = result.size();
            result.resize(result.size() * 2 + 16);
            out = result.data() + written;
            out_left = result.size() - written;
        }
        *out++ = unconvertible_mark;
        --out_left;
        const std::size_t skip = bytesToSkip(in, in_left);
        in += skip;
        in_left -= skip;
    }
    result.resize(result.size() - out_left);
    return result;
}

}  // namespace battues

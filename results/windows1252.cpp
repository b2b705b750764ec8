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

// Unicode code points of the bytes 0x80 to 0x9F; 0 where Windows-1252 defines no character.
constexpr char32_t high_control_block[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
constexpr unsigned char first_high_control = 0x80;
constexpr unsigned char first_latin1_letter = 0xA0;
constexpr char32_t replacement_character = 0xFFFD;

void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

std::string windows1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    windows1252AppendUtf8(bytes, out);
    return out;
}

void windows1252AppendUtf8(std::string_view bytes, std::string& out) {
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < first_high_control) {
            out += c;
        } else if (byte < first_latin1_letter) {
            const char32_t code = high_control_block[byte - first_high_control];
            appendUtf8(out, code == 0 ? replacement_character : code);
        } else {
            appendUtf8(out, byte);
        }
    }
}

bool isWellFormedUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        std::size_t length = 1;
        char32_t code = lead;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > bytes.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if (!isContinuationByte(next)) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and code points past Unicode are not UTF-8.
        constexpr char32_t shortest[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < shortest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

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

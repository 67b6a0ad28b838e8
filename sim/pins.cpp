// Pinned recordings (sim/pins.h).

#include "sim/pins.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sim/recording.h"

namespace sim {

namespace {

// ReadPin requires this exact text as a pin's first line, and PinText writes it there.
const char* const kPinHeader = "# vantorex pin 1";

// Lines of a file, each without its '\n'.
struct Lines {
    FILE* f = nullptr;
    explicit Lines(const std::string& path) : f(fopen(path.c_str(), "rb")) {}
    ~Lines() {
        if (f) fclose(f);
    }
    // The next line, and whether it ended in '\n' (a recording's last line does).
    bool Next(std::string* line, bool* ended) {
        line->clear();
        *ended = false;
        int c;
        while ((c = fgetc(f)) != EOF) {
            if (c == '\n') {
                *ended = true;
                return true;
            }
            line->push_back((char)c);
        }
        return !line->empty();
    }
};

// Reduces a 64-bit running hash to the 32 bits stored for each frame by xoring its two halves.
uint32_t Fold(uint64_t h) {
    return (uint32_t)(h ^ (h >> 32));
}

// The line as the real .asi must write it too: every float written as f:~, and every address
// and every 32 bits no handler read as a:0 or a:1, null or not (the Wine host passes its
// addresses below 4 GB, where they are written as bits, and an unread slot may hold a float).
// A recording's words are separated by single spaces.
std::string Shape(const std::string& line) {
    // Lines with no float, address or raw word are returned unchanged, without splitting them into
    // words.
    if (line.find(" f:") == std::string::npos && line.find(" p:") == std::string::npos &&
        line.find(" r:") == std::string::npos)
        return line;
    std::string out;
    for (const std::string& w : RecordingWords(line)) {
        if (!out.empty()) out += ' ';
        if (w.rfind("f:", 0) == 0)
            out += "f:~";
        else if (w.rfind("p:", 0) == 0)
            out += w == "p:0" ? "a:0" : "a:1";
        else if (w.rfind("r:", 0) == 0)
            out += strtoul(w.c_str() + 2, nullptr, 16) == 0 ? "a:0" : "a:1";
        else
            out += w;
    }
    return out;
}

bool FrameLine(const std::string& line, int* index) {
    // "frame 12" sets *index to 12. Anything not starting with "frame " is rejected before sscanf
    // runs.
    return line.rfind("frame ", 0) == 0 && sscanf(line.c_str(), "frame %d", index) == 1;
}

std::string Shown(const std::string& line) {
    // Keeps reports readable: 300 characters are kept, then " ...".
    return line.size() > 300 ? line.substr(0, 300) + " ..." : line;
}

// Where two differing lines first part, in words: "call 5 N_DRAW_MARKER, argument 7: the
// approved recording has f:0.25, this one f:2.5", or "" when the lines are not alike enough.
std::string Where(const std::string& a, const std::string& b) {
    std::vector<std::string> wa = RecordingWords(a), wb = RecordingWords(b);
    size_t at = 0;
    // at ends as the count of leading words the two lines share.
    while (at < wa.size() && at < wb.size() && wa[at] == wb[at])
        ++at;
    auto word = [&](const std::vector<std::string>& w) {
        return at < w.size() ? w[at] : std::string("nothing");
    };
    // A call line's words are "call", its number and its native, so the argument index is at - 3.
    // For example, at = 10 names argument 7.
    if (at >= 3 && wa[0] == "call" && wb[0] == "call")
        return "call " + wa[1] + " " + wa[2] + ", argument " + std::to_string(at - 3) + ": approved " +
               word(wa) + ", now " + word(wb);
    if (at >= 1)
        return wa[0] + ", word " + std::to_string(at) + ": approved " + word(wa) + ", now " + word(wb);
    return "";
}

// The first line where the two recordings part, as a report; "" when none is found.
std::string FirstDifference(const std::string& approvedPath, const std::string& nowPath, PinCheck how) {
    Lines a(approvedPath), b(nowPath);
    // An unreadable file yields no report line, and the caller's report just ends earlier.
    if (!a.f || !b.f) return "";
    std::string la, lb, frame = "the header";
    long lineNo = 0;
    for (;;) {
        bool ea, eb;
        // Both files advance together so that lineNo names the same line in each. The loop ends
        // only when both are exhausted.
        bool ha = a.Next(&la, &ea), hb = b.Next(&lb, &eb);
        ++lineNo;
        if (!ha && !hb) return "";
        int index;
        // The frame label follows the approved file's frame lines.
        if (ha && FrameLine(la, &index)) frame = "frame " + std::to_string(index);
        // Lines only match when they also agree on ending in '\n', so a missing final newline
        // counts as a difference.
        if (ha && hb && ea == eb && (la == lb || (how == PinCheck::Shape && Shape(la) == Shape(lb))))
            continue;
        std::string out = "first line that differs: line " + std::to_string(lineNo) + ", in " + frame + "\n";
        out += "  approved: " + (ha ? Shown(la) : std::string("(the recording ends)")) + "\n";
        out += "  now:      " + (hb ? Shown(lb) : std::string("(the recording ends)")) + "\n";
        std::string where = ha && hb ? Where(la, lb) : "";
        if (!where.empty()) out += "  " + where + "\n";
        return out;
    }
}

} // namespace

// Lines before the first frame line go only into the whole-file hash. Each frame's digest covers
// its own frame line up to the next frame line. Its shape digest hashes the same lines after
// Shape.
bool PinOfRecording(const std::string& path, Pin* pin, std::string* err) {
    Lines in(path);
    if (!in.f) {
        *err = "cannot read the recording " + path;
        return false;
    }
    *pin = Pin{};
    uint64_t whole = kHashStart, frame = kHashStart, shape = kHashStart;
    bool inFrame = false, ended;
    std::string line;
    while (in.Next(&line, &ended)) {
        // Only the first line is checked against the recording header.
        if (pin->lines == 0 && line != kRecordingHeader) {
            *err = path + " is not a recording: it starts with \"" + Shown(line) + "\"";
            return false;
        }
        ++pin->lines;
        // Restoring the '\n' lets the hash tell a file that ends in a newline from one that does
        // not.
        if (ended) line.push_back('\n');
        whole = HashText(whole, line);
        int index;
        if (FrameLine(line, &index)) {
            // The previous frame is closed before its running hashes restart. The new frame line
            // is then hashed as the first line of its own frame.
            if (inFrame) {
                pin->digests.push_back(Fold(frame));
                pin->shapes.push_back(Fold(shape));
            }
            pin->frames.push_back(index);
            frame = shape = kHashStart;
            inFrame = true;
        }
        frame = HashText(frame, line);
        shape = HashText(shape, Shape(line));
    }
    if (inFrame) {
        pin->digests.push_back(Fold(frame));
        pin->shapes.push_back(Fold(shape));
    }
    // An empty file never enters the loop, so it is rejected here and not by the header check.
    if (pin->lines == 0) {
        *err = path + " is empty";
        return false;
    }
    pin->hash = whole;
    return true;
}

std::string PinText(const Pin& pin) {
    std::string out = std::string(kPinHeader) + "\n";
    char buf[96];
    // The buffer of 96 bytes holds the 16-digit hash and two decimal counts.
    snprintf(buf, sizeof buf, "recording %016" PRIx64 " lines %ld frames %zu\n", pin.hash, pin.lines,
             pin.frames.size());
    out += buf;
    for (size_t i = 0; i < pin.frames.size(); ++i) {
        snprintf(buf, sizeof buf, "%d %08" PRIx32 " %08" PRIx32 "\n", pin.frames[i], pin.digests[i],
                 pin.shapes[i]);
        out += buf;
    }
    return out;
}

bool ReadPin(const std::string& path, Pin* pin, std::string* err) {
    Lines in(path);
    if (!in.f) {
        *err = "cannot read the pin " + path;
        return false;
    }
    *pin = Pin{};
    std::string line;
    bool ended;
    size_t count = 0;
    // A pin needs its header and a second line for the counts. A header alone is rejected.
    if (!in.Next(&line, &ended) || line != kPinHeader || !in.Next(&line, &ended)) {
        *err = path + " is not a pin (no \"" + kPinHeader + "\" line)";
        return false;
    }
    if (sscanf(line.c_str(), "recording %" SCNx64 " lines %ld frames %zu", &pin->hash, &pin->lines, &count) !=
        3) {
        *err = path + ": line 2 is not \"recording HASH lines N frames N\"";
        return false;
    }
    long lineNo = 2;
    while (in.Next(&line, &ended)) {
        ++lineNo;
        int index;
        uint32_t digest, shape;
        char rest;
        // The trailing %c catches any character after the two digests, even a space, and makes
        // sscanf return 4. Only a line with exactly three fields is accepted.
        if (sscanf(line.c_str(), "%d %" SCNx32 " %" SCNx32 "%c", &index, &digest, &shape, &rest) != 3) {
            *err = path + ":" + std::to_string(lineNo) + ": not \"FRAME DIGEST DIGEST\"";
            return false;
        }
        pin->frames.push_back(index);
        pin->digests.push_back(digest);
        pin->shapes.push_back(shape);
    }
    // The declared frame count must equal the number of frame rows read.
    if (pin->frames.size() != count) {
        *err = path + " says " + std::to_string(count) + " frames and holds " +
               std::to_string(pin->frames.size());
        return false;
    }
    return true;
}

bool CheckPin(const Pin& approved, const Pin& now, PinCheck how, const std::string& nowPath,
              const std::string& approvedPath, std::string* report) {
    // Exact mode compares full-line digests and the whole-file hash. Shape mode ignores that hash,
    // which changes with any float, and compares shape digests.
    const bool exact = how == PinCheck::Exact;
    const std::vector<uint32_t>& want = exact ? approved.digests : approved.shapes;
    const std::vector<uint32_t>& got = exact ? now.digests : now.shapes;
    if ((!exact || approved.hash == now.hash) && approved.lines == now.lines &&
        approved.frames == now.frames && want == got)
        return true;
    size_t n = std::min(approved.frames.size(), now.frames.size());
    // first starts at n, an index no frame can have, to mark that no differing frame has been seen
    // yet.
    size_t differ = 0, first = n, last = 0;
    for (size_t i = 0; i < n; ++i) {
        // A frame differs when its index or its digest differs. Only the frames both pins share
        // are compared.
        if (approved.frames[i] == now.frames[i] && want[i] == got[i]) continue;
        ++differ;
        if (first == n) first = i;
        last = i;
    }
    char buf[256];
    std::string out;
    snprintf(buf, sizeof buf,
             "the recording differs from its pin%s (hash %016" PRIx64 ", approved %016" PRIx64 ")\n",
             exact ? "" : " in more than its floats' last places", now.hash, approved.hash);
    out += buf;
    if (approved.frames.size() != now.frames.size()) {
        snprintf(buf, sizeof buf, "it has %zu frames, the approved one %zu\n", now.frames.size(),
                 approved.frames.size());
        out += buf;
    }
    if (differ > 0) {
        snprintf(buf, sizeof buf, "frames that differ: %zu of %zu, the first frame %d, the last %d\n", differ,
                 n, now.frames[first], now.frames[last]);
        out += buf;
    } else if (approved.frames.size() != now.frames.size()) {
        snprintf(buf, sizeof buf,
                 "the first %zu frames agree; the first frame that differs is the one only one of "
                 "them has\n",
                 n);
        out += buf;
    } else if (approved.lines != now.lines) {
        out += "every frame's digest agrees, but not the number of lines\n";
    } else {
        out += "every frame agrees: the header line differs\n";
    }
    Pin check;
    std::string err;
    // The approved recording itself, when it is at hand: one whose pin is the approved one (as
    // far as this check looks).
    if (!approvedPath.empty() && PinOfRecording(approvedPath, &check, &err) &&
        (exact ? check.hash == approved.hash
               : check.frames == approved.frames && check.shapes == approved.shapes)) {
        out += FirstDifference(approvedPath, nowPath, how);
    } else {
        out += "the approved recording is not at hand, so the differing line cannot be shown\n";
    }
    *report = out;
    // This path always returns false, with the report filled in.
    return false;
}

} // namespace sim

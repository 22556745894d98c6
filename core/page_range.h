// The page-range text of printing and exporting ("1,3,5-12"), read into the
// ordered list of pages it names, kept as spans so that "1-999999999" is cheap.
#pragma once

#include <QStringView>

#include <cstdint>
#include <vector>

// What the text lists, in the order given. Duplicates stay (2,2 prints page 2
// twice); a reversed range such as 12-5 lists nothing. Numbers are page
// numbers as written, from 0 to 2147483647: the caller skips those that are
// not pages of its report.
class PageRange {
public:
    struct Span {
        int first;
        int last; // inclusive, never below first
        friend bool operator==(const Span&, const Span&) = default;
    };

    // An empty text: every page.
    bool IsAll() const { return all_; }

    const std::vector<Span>& Spans() const { return spans_; }

    // Number of listed positions (0 for every page).
    std::int64_t Count() const { return count_; }
    // The page number at a position, 0 <= position < Count(); out of range raises Exception.
    int PageAt(std::int64_t position) const;

    // Whether the page is to be printed or exported: listed, or any page 1…pageCount
    // of the text's report when the text was empty.
    bool Contains(int pageNumber) const;

private:
    friend PageRange ParsePageNumbers(QStringView text, int pageCount);

    bool all_ = true;
    int pageCount_ = 0;
    std::int64_t count_ = 0;
    std::vector<Span> spans_;
    std::vector<std::int64_t> startPositions_; // of each span, for PageAt
    std::vector<Span> covered_;                // sorted, merged, for Contains
};

// Reads a page-range text for a report of pageCount pages. Blanks anywhere are
// ignored; a text ending in "-" runs to pageCount. Only decimal digits make a
// number, so a missing number ("-5", "1,,2", "1,"), a sign, a second dash in
// one piece ("1-3-5"), any other character or a number above 2147483647
// raises EConvertError naming the offending piece.
PageRange ParsePageNumbers(QStringView text, int pageCount);

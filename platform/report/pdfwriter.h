#pragma once
// The report PDF written straight from the page model, one page at a time: PDF 1.4, each page
// a compressed content stream of its texts (in the fonts the layout measured with, embedded as
// TrueType subsets), lines, boxes and pictures. It draws what PaintPage draws on a 300 dots-an-
// inch page, where it stood, at a small part of the painter's cost; a year's listing of
// sixteen thousand pages takes seconds, and memory holds only the fonts and the file's index.

#include "platform/report/document.h"
#include "platform/result.h"

#include <QSaveFile>
#include <QString>
#include <memory>

namespace tarn::report::pdf {

class Writer {
public:
    enum Status { Ok, Unsupported, Failed };

    Writer();
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Starts the file (every page has the one size); fails with the message when it cannot
    // be written.
    Result<> open(const QString& path, const QString& title, const QSizeF& pageSizeMm);
    // Unsupported: a text needs a font that cannot be embedded (the file is given up and the
    // caller draws it another way). Failed: the file cannot be written.
    Status page(const Page& page);
    // Finishes and keeps the file; fails with the message when it cannot be written.
    Result<> close();
    // Leaves no file behind.
    void abandon();

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace tarn::report::pdf

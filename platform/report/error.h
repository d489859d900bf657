#pragma once
// The report layer's failures while it parses and lays out. They stay inside the layer: what
// a caller calls (Run, Build, LoadTemplate, LiveReport, WritePdf) gives back an Outcome or a
// Result with the message, never one of these.

#include <QString>
#include <stdexcept>

namespace tarn::report {

class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& message) : std::runtime_error(message.toStdString()), text(message) {}
    QString text;
};

// The template file is not there (a caller offers another report in its place).
class TemplateMissing : public ReportError {
public:
    using ReportError::ReportError;
};

}  // namespace tarn::report

/*
 * Shows the panel where one record's narrative result is typed: a referrer, an encoding date, a
 * doctor, a designation, an agent, an age and the free result text, with popups for picking
 * values, history and templates. open() fills the fields from a RecordView and stores a snapshot
 * in opened_. save() checks the date, then calls SaveNarrative. When the save is refused,
 * refused() either leaves the panel as it is or compares each field with that snapshot. It then
 * lays the user's changes over the record as it is now, or offers the typed text and closes.
 * kept_, keptFile_ and keptSeq_ carry a typed doctor and designation across a reopening of the
 * same record. Keys and mouse on the fields go through eventFilter; the panel-wide keys go through
 * handleKey.
 */
#include "narrativepanel.h"

#include "framework/globals.h"
#include "framework/helpers.h"
#include "framework/settingkeys.h"
#include "framework/ui/boxes.h"
#include "framework/ui/keptinput.h"
#include "framework/ui/msgbox.h"
#include "framework/ui/popupform.h"
#include "framework/ui/widgets.h"
#include "platform/dates.h"
#include "platform/db.h"
#include "platform/log.h"
#include "results/core/printdata.h"
#include "results/core/search.h"
#include "results/core/session.h"
#include "results/core/state.h"
#include "results/ui/hoverlooks.h"
#include "results/ui/poppanel.h"

#include <array>
#include <numeric>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>

namespace tarn::results {

namespace {

// True only when none of Shift, Control and Alt is held; other modifiers, such as the keypad one,
// are not tested.
bool plainKey(const QKeyEvent* k)
{
    return !(k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

// A field's caption in words, without its key letter and the laboratory's click note.
QString CaptionWords(const QLabel* label)
{
    // Example: "&Med. Tech./Cardiologist <Click to EDIT License No.>" loses its ampersand, is cut
    // before " <" and becomes "Med. Tech./Cardiologist".
    return label->text().remove(QLatin1Char('&')).section(QStringLiteral(" <"), 0, 0).trimmed();
}

}  // namespace

// The panel is built once and starts hidden; only open() shows it.
NarrativePanel::NarrativePanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("ResPanel"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    ui::SetColors(this, ui::Bgr(0x404040), Qt::white);
    build();
    hide();
}

void NarrativePanel::watchHovers(HoverLooks* hover)
{
    // The three field arrows take the hover looks, and the whole panel resets them; the popup
    // panel registers its own parts.
    for (QLabel* a : arrows_)
        hover->addArrow(a);
    hover->addResetArea(this);
    pop_->watchHovers(hover);
}

QString NarrativePanel::printFormat() const
{
    // Entry 0 of the list is the default format and is reported as an empty string; any other
    // entry gives its text.
    return printOpt_->currentIndex() > 0 ? printOpt_->currentText() : QString();
}

QPushButton* NarrativePanel::button(int i) const
{
    // The numbers 3 to 5 match the object names RButt3 to RButt5 given in build(); for example, 4
    // gives the history button, and any other number gives null.
    return i >= 3 && i <= 5 ? buttons_[size_t(i - 3)] : nullptr;
}

QString NarrativePanel::resultDb() const
{
    return tarn::ResultDbPath(RS().ResultKind);
}

void NarrativePanel::build()
{
    const ResultState& s = RS();
    const bool lab = s.laboratory();
    auto label = [this](const QString& text, int index) {
        auto* l = new ui::PlainLabel(text, this);
        ui::SetName(l, "Label1", index);
        ui::SetColors(l, QColor(), Qt::white);
        ui::SetFont(l, 9, true);
        return l;
    };
    // Slot 4 has no caption: index 4 stands for the result text box (RetText4) and for the age
    // label, not for a line field.
    const QString captions[6] = {
        lab ? QStringLiteral("Company/R&eq. Physician") : QStringLiteral("Company/Referred &By"),
        QStringLiteral("Date of Res&ult Encoding"),
        lab ? QStringLiteral("&Med. Tech./Cardiologist <Click to EDIT License No.>")
            : QStringLiteral("Radiologist/&Examiner/Doctor/Others"),
        lab ? QStringLiteral("Path&ologist <Click to EDIT License No.>") : QStringLiteral("&Designation"),
        {},
        QStringLiteral("Referrer/A&gent")};
    // The 0 in slot 4 is never read, because the loops skip index 4.
    const int lengths[6] = {150, 20, 150, 50, 0, 50};
    for (int i : {0, 1, 2, 3, 5}) {
        auto* f = new QLineEdit(this);
        ui::SetName(f, "RetText", i);
        f->setMaxLength(lengths[i]);
        f->installEventFilter(this);
        ui::SetColors(f, Qt::white, Qt::black);
        fields_[size_t(i)] = f;
        // The referrer's label takes index 2; the other fields' labels take 10 plus the field's
        // index.
        labels_[size_t(i)] = label(captions[i], i == 0 ? 2 : 10 + i);
        labels_[size_t(i)]->setBuddy(f);
    }
    // Only the two signatory labels are watched, so that a click on them opens the licence prompt
    // (see eventFilter).
    labels_[2]->installEventFilter(this);
    labels_[3]->installEventFilter(this);
    age_ = new QLineEdit(this);
    age_->setObjectName(QStringLiteral("AgeText"));
    age_->setMaxLength(kAgeBoxLength);
    // Accepts an empty box or up to three digits; the validator's parent is the box, so it is
    // deleted along with the box.
    age_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), age_));
    age_->installEventFilter(this);
    ui::SetColors(age_, Qt::white, Qt::black);
    labels_[4] = label(QStringLiteral("&Age"), 15);
    labels_[4]->setBuddy(age_);
    labels_[6] = label(lab ? QStringLiteral("&Remarks") : QStringLiteral("&Result"), 6);
    result_ = new QPlainTextEdit(this);
    ui::SetName(result_, "RetText", 4);
    result_->setFont(QFont(QStringLiteral("Courier New"), 11));
    result_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ui::SetColors(result_, Qt::white, Qt::black);
    result_->installEventFilter(this);
    labels_[6]->setBuddy(result_);
    impLab_ = label(QStringLiteral("Import:"), 7);
    impLab_->setObjectName(QStringLiteral("ImpLab"));
    // Starts blank; it later holds the key of the last imported or saved template, which
    // saveTemplate offers as the default key.
    impLab_->clear();
    note_ = label(QStringLiteral("Note: Press INSERT Key or DOUBLE CLICK for Popups"), 8);
    clientLine_ = label(QString(), 16);
    ui::SetColors(clientLine_, QColor(), ui::Bgr(0x80FFFF));
    clientLine_->setWordWrap(true);
    clientLine_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The three arrows stand beside the referrer, doctor and designation fields; eventFilter maps
    // arrow i to field 0, 2 or 3.
    for (int i = 0; i < 3; ++i) {
        QLabel* a = ArrowLabel(this, i == 0 ? 4 : i + 1);
        a->installEventFilter(this);
        arrows_[size_t(i)] = a;
    }
    plateButt_[0] = new QPushButton(lab ? QStringLiteral("Save Remarks as &Template") : QStringLiteral("Save Result as &Template"), this);
    plateButt_[1] = new QPushButton(lab ? QStringLiteral("&Import Remarks from Template")
                                        : QStringLiteral("&Import Result from Template"),
                                    this);
    ui::SetName(plateButt_[0], "PlateButt", 0);
    ui::SetName(plateButt_[1], "PlateButt", 1);
    connect(plateButt_[0], &QPushButton::clicked, this, &NarrativePanel::saveTemplate);
    connect(plateButt_[1], &QPushButton::clicked, this, &NarrativePanel::importTemplate);
    clearB_ = new QPushButton(QStringLiteral("C"), this);
    clearB_->setObjectName(QStringLiteral("ClearB"));
    clearB_->setToolTip(QStringLiteral("Clear"));
    // The import label is cleared with the text, so that a template key no longer shown is not
    // offered later as the default key to overwrite.
    connect(clearB_, &QPushButton::clicked, this, [this] {
        result_->clear();
        impLab_->clear();
        result_->moveCursor(QTextCursor::End);
        result_->setFocus();
    });
    tabButton_ = new QPushButton(QStringLiteral("TAB = F1"), this);
    tabButton_->setObjectName(QStringLiteral("SSCommand1"));
    connect(tabButton_, &QPushButton::clicked, this, &NarrativePanel::insertTab);
    expand_ = new QCheckBox(lab ? QStringLiteral("Ma&ximize Remarks Typing Area") : QStringLiteral("Ma&ximize Result Typing Area"),
                            this);
    expand_->setObjectName(QStringLiteral("ExpandCheck"));
    ui::SetColors(expand_, QColor(), Qt::white);
    // The choice is stored in the setting that open() reads back, so each later opening starts
    // with the same layout.
    connect(expand_, &QCheckBox::clicked, this, [this](bool on) {
        keys::ExpandResult.set(on);
        setExpanded(on);
    });
    printOpt_ = new QComboBox(this);
    printOpt_->setObjectName(QStringLiteral("PrintOpt"));
    printOpt_->addItems(UltrasoundPrintFormats());
    // The print format list only matters to ultrasound, where printAfterSave reads it.
    printOpt_->setVisible(s.ResultKind == KindUltrasound);
    const QString b3 = lab ? QStringLiteral("Save and go to Results = F2") : QStringLiteral("Save, Print and Exit = F2");
    const QString b4 = lab ? QStringLiteral("History of Remarks = F3") : QStringLiteral("History of Results = F3");
    const QString texts[3] = {b3, b4, QStringLiteral("Exit From Here = ESC")};
    for (int i = 0; i < 3; ++i) {
        buttons_[size_t(i)] = new QPushButton(texts[i], this);
        // The object names RButt3 to RButt5 are the numbers button() answers to.
        ui::SetName(buttons_[size_t(i)], "RButt", i + 3);
        buttons_[size_t(i)]->installEventFilter(this);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{plateButt_[0], plateButt_[1], expand_})
        w->installEventFilter(this);
    connect(buttons_[0], &QPushButton::clicked, this, &NarrativePanel::save);
    connect(buttons_[1], &QPushButton::clicked, this, &NarrativePanel::openAllHistory);
    connect(buttons_[2], &QPushButton::clicked, this, &NarrativePanel::leave);
    pop_ = new PopPanel(this);
    // A pick or a dismissal returns here, and pop_->source() tells which popup it was.
    connect(pop_, &PopPanel::picked, this, &NarrativePanel::picked);
    connect(pop_, &PopPanel::dismissed, this, &NarrativePanel::popupDismissed);
}

void NarrativePanel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // Every position is worked out again from the panel's size, so nothing depends on the previous
    // layout.
    const int w = width(), h = height();
    // The field labels take the width of the longest caption (the laboratory's signatories
    // end in "<Click to EDIT License No.>"), so every caption shows whole.
    int labelW = 300;
    for (int i : {0, 1, 2, 3, 5})
        labelW = std::max(labelW, labels_[size_t(i)]->fontMetrics().size(Qt::TextShowMnemonic, labels_[size_t(i)]->text()).width() + 4);
    // Example at a width of 1000 with labelW 300: fieldX is 310 and fieldW is 650. The agent field
    // then gets max(150, 450) = 450, the age label sits at x 776 and the age box at x 836, and the
    // arrows at x 964.
    const int fieldX = labelW + 10, rowH = 30;
    const int fieldW = std::max(200, w - fieldX - 40);
    // Rows lie 30 pixels apart, at y 8, 38, 68, 98 and 128; slot 4 is unused because the age
    // shares the agent's row.
    const int rows[6] = {8, 8 + rowH, 8 + 2 * rowH, 8 + 3 * rowH, 0, 8 + 4 * rowH};
    for (int i : {0, 1, 2, 3, 5}) {
        labels_[size_t(i)]->setGeometry(10, rows[i], labelW, 24);
        // The date has a fixed width; the agent field gives up 200 pixels so the age label and box
        // fit to its right on the same row.
        const int fw = i == 1 ? 220 : i == 5 ? std::max(150, fieldW - 200) : fieldW;
        fields_[size_t(i)]->setGeometry(fieldX, rows[i], fw, 24);
    }
    arrows_[0]->setGeometry(fieldX + fieldW + 4, rows[0], 24, 24);
    arrows_[1]->setGeometry(fieldX + fieldW + 4, rows[2], 24, 24);
    arrows_[2]->setGeometry(fieldX + fieldW + 4, rows[3], 24, 24);
    // This reads the agent field's width, which the loop above has just set.
    labels_[4]->setGeometry(fieldX + fields_[5]->width() + 16, rows[5], 60, 24);
    age_->setGeometry(fieldX + fields_[5]->width() + 76, rows[5], 60, 24);
    placeClientLine();
    // The template buttons and "TAB = F1" from the left, buttons 3 to 5 from the right, on
    // one row when all six fit their captions; on a narrower panel the template buttons go on
    // a row of their own above the others, so that every caption, and the key it names, shows
    // whole.
    const std::array<QPushButton*, 6> row = {plateButt_[0], plateButt_[1], tabButton_, buttons_[0], buttons_[1], buttons_[2]};
    // These are minimum widths; a caption that needs more, judged by its sizeHint, widens its
    // button.
    std::array<int, 6> wanted = {200, 220, 90, 206, 206, 206};
    for (size_t i = 0; i < row.size(); ++i)
        wanted[i] = std::max(wanted[i], row[i]->sizeHint().width());
    const int room = w - 20;
    // Gaps are 4 pixels on the left and 6 on the right. With the minimum widths the left group is
    // 518 and the right 630, so a single row needs 518 + 20 + 630 = 1168 of room, that is a panel
    // at least 1188 wide.
    const int left = wanted[0] + wanted[1] + wanted[2] + 2 * 4;
    const int right = wanted[3] + wanted[4] + wanted[5] + 2 * 6;
    const bool oneRow = left + 20 + right <= room;
    const int bottom = h - 44;
    // The left group rises 40 pixels when the row splits, while the right group always stays at
    // bottom; setExpanded ends the result area above buttonsTop_.
    buttonsTop_ = oneRow ? bottom : bottom - 40;
    // A group wider than the panel itself gives up room in proportion to its widths.
    const double leftScale = std::min(1.0, double(room) / left), rightScale = std::min(1.0, double(room) / right);
    int x = 10;
    for (size_t i = 0; i < 3; ++i) {
        const int bw = int(wanted[i] * leftScale);
        row[i]->setGeometry(x, buttonsTop_, bw, 36);
        x += bw + 4;
    }
    x = w - 10;
    // The loop fills from the right edge leftwards; with size_t, i stops at 2 and never wraps,
    // because the test fails as soon as i goes below 3.
    for (size_t i = 5; i >= 3; --i) {
        const int bw = int(wanted[i] * rightScale);
        x -= bw;
        row[i]->setGeometry(x, bottom, bw, 36);
        x -= 6;
    }
    // The result area ends just above buttonsTop_, which has just changed, so it is placed again.
    setExpanded(expand_->isChecked());
    // As wide as the referrer field with its arrow: on a wide screen the history's code and
    // description columns show beside the result.
    pop_->setGeometry(fieldX - 100, 4, w - fieldX + 90, std::max(200, buttonsTop_ - 12));
}

void NarrativePanel::placeClientLine()
{
    // The note at the right, the client's line beside it on as many lines as a long name
    // takes; the result's row below moves down for them.
    const int w = width();
    // 8 + 5 * 30 + 2 = 160 lies just below the agent's row, which ends at 128 + 24 = 152.
    const int top = 8 + 5 * 30 + 2;
    const int noteW = note_->fontMetrics().horizontalAdvance(note_->text()) + 6;
    note_->setGeometry(w - 10 - noteW, top, noteW, 22);
    note_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The client line takes what is left of the note, but never less than 100 pixels, even if it
    // then runs under the note.
    const int lineW = std::max(100, note_->x() - 12 - 10);
    // The wrapped height of the text at that width: a name that wraps to three lines gets three
    // lines' height, and an empty one gets the minimum of 16.
    const int lines = clientLine_->fontMetrics()
                          .boundingRect(QRect(0, 0, lineW, 100000), int(Qt::TextWordWrap), clientLine_->text())
                          .height();
    clientLine_->setGeometry(10, top + 3, lineW, std::max(16, lines));
}

void NarrativePanel::setExpanded(bool on)
{
    const int w = width();
    // Before the first resize buttonsTop_ is still 0, so the bottom falls back to the one-row
    // position.
    const int bottom = buttonsTop_ > 0 ? buttonsTop_ : height() - 44;
    // Collapsed, the result label sits below the five field rows (8 + 150 + 26 = 184) or below a
    // client line that wrapped lower, whichever is lower.
    const int labelTop = on ? ui::Px(150) : std::max(8 + 5 * 30 + 26, clientLine_->geometry().bottom() + 3);
    labels_[6]->setGeometry(40, labelTop, 200, 22);
    expand_->setGeometry(w - 290, labelTop, 280, 22);
    printOpt_->setGeometry(w - 550, labelTop - 2, 250, 24);
    impLab_->setGeometry(250, labelTop, std::max(100, (printOpt_->isHidden() ? w - 290 : w - 550) - 260), 22);
    const int top = labelTop + 24;
    // The result box fills the space from its label down to 6 pixels above the button rows.
    result_->setGeometry(40, top, w - 50, bottom - top - 6);
    clearB_->setGeometry(10, top, 26, 26);
    labels_[0]->setVisible(!on);
    for (int i : {0, 1, 2, 3, 5})
        fields_[size_t(i)]->setEnabled(!on);
    result_->raise();
    clearB_->raise();
    // resizeEvent also calls this while the panel is hidden, and focus is only moved once it
    // shows.
    if (!isVisible())
        return;
    if (on)
        result_->setFocus();
    else
        fields_[0]->setFocus();
}

void NarrativePanel::open(const RecordView& record, qint64 fileNo, qint64 seqNo)
{
    // A second call while the panel is open is ignored, so what is typed is not overwritten.
    if (isVisible())
        return;
    record_ = record;
    fileNo_ = fileNo;
    seqNo_ = seqNo;
    // The doctor and designation last typed or picked for this record outlive leaving the
    // panel without saving.
    const bool carried = kept_ && keptFile_ == record.CurrentFileNo && keptSeq_ == record.SeqNo;
    if (carried) {
        record_.ResultInfo[3] = keptDoctor_;
        record_.ResultInfo[4] = keptDesignation_;
    }
    showTitleNote();
    impLab_->clear();
    ui::UnmarkKeptUnder(this);
    emit opened();
    clientLine_->setText(record.PatientLine);
    placeClientLine();
    // Maps each field to its ResultInfo slot: referrer 1, date 2, doctor 3, designation 4, agent
    // 5; the unused slot 4 maps to 0 and the age reads slot 6.
    const int infoOf[6] = {1, 2, 3, 4, 0, 5};
    for (int i : {0, 1, 2, 3, 5})
        fields_[size_t(i)]->setText(record_.ResultInfo[size_t(infoOf[i])]);
    age_->setText(record.ResultInfo[6]);
    result_->setPlainText(record.HidText);
    result_->moveCursor(QTextCursor::End);
    // This snapshot is what refused() compares with to decide what the user changed.
    opened_ = fieldsNow();
    if (carried) {
        // They were typed, not stored: they count as typed.
        opened_.doctor = record.ResultInfo[3];
        opened_.designation = record.ResultInfo[4];
    }
    pop_->hide();
    {
        // The saved setting is restored without running the checkbox's handlers; setExpanded is
        // called once, after show(), so that it can also move the focus.
        const QSignalBlocker b(expand_);
        expand_->setChecked(keys::ExpandResult.get());
    }
    show();
    raise();
    setExpanded(expand_->isChecked());
}

void NarrativePanel::keepPerson(int field, const QString& text)
{
    // The first call for a record starts from both stored values, so whichever of the two is not
    // being typed keeps its stored value.
    if (!kept_ || keptFile_ != record_.CurrentFileNo || keptSeq_ != record_.SeqNo) {
        kept_ = true;
        keptFile_ = record_.CurrentFileNo;
        keptSeq_ = record_.SeqNo;
        keptDoctor_ = record_.ResultInfo[3];
        keptDesignation_ = record_.ResultInfo[4];
    }
    const QString cleaned = CleanText(text);
    // Field 2 (doctor) writes slot 3, and field 3 (designation) writes slot 4; the cleaned text
    // goes both into the record and into the kept copy.
    record_.ResultInfo[field == 2 ? 3 : 4] = cleaned;
    (field == 2 ? keptDoctor_ : keptDesignation_) = cleaned;
}

void NarrativePanel::closePanel(bool focusRecord)
{
    // The title note is cleared before hiding, so it does not outlive the panel.
    emit titleNoteChanged(QString());
    pop_->hide();
    hide();
    // focusRecord is false only after a laboratory save, which asks for the detail view instead.
    emit closed(focusRecord);
}

void NarrativePanel::leave()
{
    closePanel(true);
}

void NarrativePanel::showTitleNote()
{
    // ClientInfo slots 7 and 8 are shown as age and sex.
    emit titleNoteChanged(QStringLiteral("         (Press Ctrl-A to Clear Result)     Age: ") + record_.ClientInfo[7] +
                          QStringLiteral("   Sex: ") + record_.ClientInfo[8]);
}

NarrativeFields NarrativePanel::fieldsNow() const
{
    NarrativeFields f;
    f.referrer = fields_[0]->text();
    f.dateText = fields_[1]->text();
    f.doctor = fields_[2]->text();
    f.designation = fields_[3]->text();
    f.result = result_->toPlainText();
    f.agent = fields_[5]->text();
    f.age = age_->text();
    // ageShown is the stored age, not what is typed; refused() compares the typed age against it.
    f.ageShown = record_.ResultInfo[6];
    return f;
}

void NarrativePanel::save()
{
    ResultState& s = RS();
    emit titleNoteChanged(QString());
    const NarrativeFields f = fieldsNow();
    // The date is checked before anything is written; an unreadable date is replaced by the work
    // date and selected for retyping.
    if (!EncodingDate(f.dateText).isValid()) {
        boxes::Warning(kOnlyDates, parentWidget());
        fields_[1]->setText(dates::ShortDate(s.WorkDate));
        fields_[1]->setFocus();
        fields_[1]->selectAll();
        return;
    }
    // The record as the panel showed it is handed on with the fields; a refusal comes back as an
    // error message.
    if (const Result<> saved =
            SaveNarrative(resultDb(), s.ResultKind, s.laboratory(), fileNo_, seqNo_, s.WorkDate.year(), f, record_.Shown);
        !saved) {
        // Nothing prints from a save that did not happen.
        refused(saved.error(), f);
        return;
    }
    // The laboratory keeps the signatories, redisplays, and closes without focusing the record,
    // because it goes on to the detail view.
    if (s.laboratory()) {
        TakeLabSignatories(f.doctor, f.designation);
        if (redisplay_)
            redisplay_();
        closePanel(false);
        emit detailWanted();
        return;
    }
    // The paid state comes from the redisplayed record when a redisplay is attached; otherwise it
    // comes from the record as opened.
    printAfterSave(redisplay_ ? redisplay_().RecordPaid : record_.RecordPaid);
}

void NarrativePanel::refused(const QString& message, const NarrativeFields& typed)
{
    // The focus and caret are taken before any warning box can move them; a focus outside the
    // panel or on a disabled field (as when maximised) falls back to the result box.
    QWidget* at = window()->focusWidget();
    if (!at || !isAncestorOf(at) || !at->isEnabled())
        at = result_;
    const int caret = result_->textCursor().position();
    auto backToWork = [this, at, caret] {
        at->setFocus();
        if (at == result_) {
            QTextCursor c = result_->textCursor();
            // The caret is clamped because the result text may have been replaced by a shorter
            // stored text.
            c.setPosition(std::min(caret, int(result_->toPlainText().size())));
            result_->setTextCursor(c);
        }
    };
    // Same means the record still reads as it was shown, so the refusal had another cause and the
    // panel is left as it is.
    if (record_.Shown.check(resultDb(), NarrativeRelies(typed)) == db::AsShown::State::Same) {
        // Not another workstation's change (the file in use): the panel stays as it is.
        boxes::Warning(message, parentWidget());
        showTitleNote();
        backToWork();
        return;
    }
    // What the user changed since the panel showed the record: the rest is the record's own.
    const QDate typedDate = EncodingDate(typed.dateText);
    // The rows follow the order of storedNow below (referrer, date, doctor, designation, agent,
    // age, result), and the two arrays are walked together by index.
    const struct {
        QWidget* field;
        QLabel* label;
        QString typed;
        bool changed;
    } lines[] = {
        {fields_[0], labels_[0], typed.referrer, typed.referrer != opened_.referrer},
        {fields_[1], labels_[1], typed.dateText, !typedDate.isValid() || typedDate != EncodingDate(opened_.dateText)},
        {fields_[2], labels_[2], typed.doctor, typed.doctor != opened_.doctor},
        {fields_[3], labels_[3], typed.designation, typed.designation != opened_.designation},
        {fields_[5], labels_[5], typed.agent, typed.agent != opened_.agent},
        {age_, labels_[4], typed.age, AgeChanged(typed.age, opened_.ageShown)},
        {result_, labels_[6], typed.result, typed.result != opened_.result},
    };
    const qint64 shownRow = record_.Shown.record.rowid();
    // Without an attached reader there is no current record, so the code takes the branch that
    // offers the typed text and closes.
    const RecordNow asNow = showAsNow_ ? showAsNow_() : RecordNow{db::AsShown::State::Same, std::nullopt};
    const std::optional<RecordView>& now = asNow.record;
    // The record is gone, or another row now holds it. Example of what is offered: a line
    // "Referrer/Agent: " followed by what was typed, with the result text starting on the line
    // after its caption.
    if (!now || now->Shown.record.rowid() != shownRow) {
        // Nothing to keep it over: each field typed, by its caption, the result text last
        // and whole from its own line on.
        QStringList offered;
        for (const auto& l : lines)
            if (l.changed)
                offered << CaptionWords(l.label) + (l.field == result_ ? QStringLiteral(":\n") : QStringLiteral(": ")) +
                               l.typed;
        const QString why = record_.Shown.goneText(message, asNow.state);
        if (!offered.isEmpty())
            ui::OfferKeptText(why, offered.join(QLatin1Char('\n')), parentWidget());
        else
            boxes::Warning(why, parentWidget());
        closePanel(true);
        return;
    }
    // The record as it is now, by its number now; what the user changed since the panel
    // opened stays over it.
    record_ = *now;
    fileNo_ = now->CurrentFileNo;
    seqNo_ = now->SeqNo;
    showTitleNote();
    clientLine_->setText(record_.PatientLine);
    placeClientLine();
    setExpanded(expand_->isChecked());
    const QString storedNow[] = {record_.ResultInfo[1], record_.ResultInfo[2], record_.ResultInfo[3], record_.ResultInfo[4],
                                 record_.ResultInfo[5], record_.ResultInfo[6], record_.HidText};
    bool kept = false;
    // A changed field keeps what was typed over the stored value through KeepTyped; an unchanged
    // field simply takes the stored value.
    for (size_t i = 0; i < std::size(lines); ++i) {
        const auto& l = lines[i];
        auto* box = qobject_cast<QLineEdit*>(l.field);
        if (l.changed) {
            if (box)
                ui::KeepTyped(box, l.typed, storedNow[i]);
            else
                ui::KeepTyped(result_, l.typed, storedNow[i]);
            // The warning adds the kept-input sentence only when at least one field is actually
            // marked as kept.
            kept = kept || ui::IsKept(l.field);
        } else if (box) {
            box->setText(storedNow[i]);
        } else {
            result_->setPlainText(storedNow[i]);
        }
    }
    // What is on the panel now is what the next save compares with.
    opened_ = NarrativeFields{record_.ResultInfo[1], record_.ResultInfo[2], record_.ResultInfo[3], record_.ResultInfo[4],
                              record_.HidText,       record_.ResultInfo[5], record_.ResultInfo[6], record_.ResultInfo[6]};
    boxes::Warning(kept ? message + QStringLiteral("\n\n") + ui::KeptInputSentence() : message, parentWidget());
    backToWork();
}

// paid: the record as the editor shows it after the save.
void NarrativePanel::printAfterSave(bool paid)
{
    const int kind = RS().ResultKind;
    int destination = 0;
    // X-ray asks nothing and always goes to the screen (destination 0).
    if (kind != KindXray) {
        const QString question = QStringLiteral("Select printing option:") + kCrLf + kCrLf +
                                 QStringLiteral("Yes = Output to Printer") + kCrLf +
                                 QStringLiteral("No = Output to Screen") + kCrLf +
                                 QStringLiteral("Cancel = Exit Without Printing");
        const int answer = ui::ShowMessage(question, 3, 2);
        // Answers 1 and 2 are Yes and No, as the question names them; any other answer closes the
        // panel without printing.
        if (answer != 1 && answer != 2) {
            closePanel(true);
            return;
        }
        destination = answer == 1 ? 1 : 0;
    }
    // The ultrasound's default format asks for the layout when it goes to the printer, or
    // when an unpaid record can only be shown; a paid record shown takes the standard one.
    int ultrasoundReport = 0;
    // Only the default format (entry 0) decides here; a chosen format leaves ultrasoundReport at
    // 0.
    if (kind == KindUltrasound && printOpt_->currentIndex() == 0) {
        if (destination == 1 || !paid) {
            const QString q = QStringLiteral("Yes = Standard Sonographic Report...") + kCrLf +
                              QStringLiteral("No = Detailed Ultrasound Report...");
            // Yes gives 2, the standard report, and No gives 20, the detailed one.
            ultrasoundReport = boxes::Question(q, boxes::Default::Yes, parentWidget()) ? 2 : 20;
        } else {
            ultrasoundReport = 2;
        }
    }
    // The panel closes before the print runs, so the print path works with the panel already
    // hidden.
    closePanel(true);
    if (imagingPrint_)
        imagingPrint_(destination, ultrasoundReport);
    else
        qCInfo(lcReport) << "no imaging print path attached; the saved result was not printed";
}

void NarrativePanel::insertTab()
{
    QTextCursor c = result_->textCursor();
    // The selection is dropped first, so the 20 spaces go in at the caret instead of replacing
    // selected text.
    c.clearSelection();
    c.insertText(QString(20, QLatin1Char(' ')));
    result_->setTextCursor(c);
    result_->setFocus();
}

void NarrativePanel::showPopup(int source, const QString& fieldText)
{
    const ResultState& s = RS();
    popupSource_ = source;
    const Result<std::vector<PopRow>> read = ReadPopup(resultDb(), source, fileNo_, record_.CurrentItemCode);
    // A read error is reported apart from an empty list, and in both cases no popup opens.
    if (!read) {
        // A list that cannot be read is not an empty one.
        boxes::Warning(ReadFailedText(ServerWord(s.ServerInUse), read.error()), parentWidget());
        return;
    }
    const std::vector<PopRow>& rows = read.value();
    if (rows.empty()) {
        boxes::Warning(EmptyPopupText(source), parentWidget());
        return;
    }
    int start = 0;
    // The list starts on the row whose value equals the field's text; for the record's history the
    // row must also belong to the current item code. With no match it starts at row 0.
    if (source == PopReferrer || source == PopDoctor || source == PopDesignation || source == PopHistory) {
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].valuez == fieldText && (source != PopHistory || rows[i].value1 == record_.CurrentItemCode)) {
                start = int(i);
                break;
            }
        }
    }
    PopPanel::Layout layout;
    layout.headings[0] = PopupCaption(source, s.laboratory(), s.ResultKind, record_.ClientDisplayName);
    switch (source) {
    case PopHistory:
    case PopAllHistory:
        layout.headings[1] = QStringLiteral(" Code");
        layout.headings[2] = QStringLiteral(" Description");
        // Widths and row height are in twips; the history of all items gets a wider first column
        // than the current item's history.
        layout.widthsTwips = source == PopHistory ? std::vector<int>{6885, 1740, 1740} : std::vector<int>{8550, 1740, 1740};
        layout.rowHeightTwips = 1500;
        break;
    case PopTemplates:
        layout.headings[1] = s.laboratory() ? QStringLiteral(" Remarks Template (Press F4 to Delete Template)")
                                            : QStringLiteral(" Result Template (Press F4 to Delete Template)");
        layout.widthsTwips = {2000, 6600};
        layout.rowHeightTwips = 1500;
        break;
    // Referrer, doctor and designation lists have one column and only the caption heading.
    default: layout.widthsTwips = {8600}; break;
    }
    pop_->open(source, rows, start, layout);
}

void NarrativePanel::openFieldPopup(int field)
{
    // Fields 0, 2 and 3 have lists, and 4 means the result's history; the date (1) and the agent
    // (5) open nothing.
    switch (field) {
    case 0: showPopup(PopReferrer, fields_[0]->text()); break;
    case 2: showPopup(PopDoctor, fields_[2]->text()); break;
    case 3: showPopup(PopDesignation, fields_[3]->text()); break;
    case 4: showPopup(PopHistory, result_->toPlainText()); break;
    default: break;
    }
}

void NarrativePanel::openAllHistory()
{
    showPopup(PopAllHistory, QString());
}

void NarrativePanel::importTemplate()
{
    showPopup(PopTemplates, QString());
}

void NarrativePanel::picked(const PopRow& chosen)
{
    const PopRow row = chosen;  // the list may be refilled below
    const int source = pop_->source();
    // Hiding before acting lets the focus set below stick.
    pop_->hide();
    switch (source) {
    case PopReferrer:
        fields_[0]->setText(row.valuez);
        fields_[1]->setFocus();
        break;
    case PopDoctor:
    case PopDesignation: {
        const int i = source == PopDoctor ? 2 : 3;
        fields_[size_t(i)]->setText(row.valuez);
        // setText does not pass through focus-out, so the name is kept here directly; focus then
        // moves on, from doctor to designation or from designation to agent.
        keepPerson(i, row.valuez);
        fields_[size_t(i == 2 ? 3 : 5)]->setFocus();
        break;
    }
    case PopHistory:
    case PopAllHistory: {
        // The result is cleared even when the history cannot be read, so a failed pick leaves it
        // empty.
        result_->clear();
        const Result<QString> text = PickHistory(resultDb(), row, fileNo_);
        if (text)
            result_->setPlainText(text.value());
        else
            boxes::Warning(ReadFailedText(ServerWord(RS().ServerInUse), text.error()), parentWidget());
        result_->moveCursor(QTextCursor::End);
        result_->setFocus();
        break;
    }
    case PopTemplates: {
        const Result<QString> text = PickTemplate(resultDb(), row);
        if (text) {
            impLab_->setText(row.valuez);
            result_->moveCursor(QTextCursor::End);
            // A template is appended at the end of the existing text, and its key is shown in the
            // import label.
            result_->insertPlainText(text.value());
        } else {
            boxes::Warning(ReadFailedText(ServerWord(RS().ServerInUse), text.error()), parentWidget());
        }
        result_->moveCursor(QTextCursor::End);
        result_->setFocus();
        break;
    }
    default: break;
    }
}

void NarrativePanel::popupDismissed()
{
    // Focus goes back to where the popup was opened from: the history button for the history of
    // all items, the result for templates and item history, or the field itself.
    switch (pop_->source()) {
    case PopAllHistory: buttons_[1]->setFocus(); break;
    case PopTemplates:
    case PopHistory: result_->setFocus(); break;
    case PopReferrer: fields_[0]->setFocus(); break;
    case PopDoctor: fields_[2]->setFocus(); break;
    case PopDesignation: fields_[3]->setFocus(); break;
    default: break;
    }
}

void NarrativePanel::saveTemplate()
{
    // A blank or whitespace-only result cannot be saved as a template.
    if (result_->toPlainText().trimmed().isEmpty()) {
        boxes::Warning(kBlankTemplate, parentWidget());
        return;
    }
    QString key = impLab_->text();
    if (!boxes::InputBox(QStringLiteral("Enter Template Key:"), key, parentWidget()))
        return;
    key = key.trimmed();
    if (key.isEmpty())
        return;
    bool overwrite = false;
    // Reusing the shown key, in any case of letters, asks before overwriting, with No as the
    // default answer.
    if (key.compare(impLab_->text(), Qt::CaseInsensitive) == 0) {
        if (!boxes::Question(TemplateExistsQuestion(key), boxes::Default::No, parentWidget()))
            return;
        overwrite = true;
    }
    const Result<QString> saved = SaveTemplate(resultDb(), key, result_->toPlainText(), overwrite);
    if (!saved) {
        boxes::Warning(saved.error(), parentWidget());
        return;
    }
    // The import label takes the key that SaveTemplate returns, which becomes the default key next
    // time.
    impLab_->setText(saved.value());
    boxes::Information(TemplateSavedText(saved.value()), parentWidget());
}

void NarrativePanel::deleteTemplate()
{
    // F4 acts only while both the last opened popup and the popup panel hold the template list.
    if (popupSource_ != PopTemplates || pop_->source() != PopTemplates)
        return;
    const PopRow* row = pop_->current();
    if (!row)
        return;
    const QString key = row->valuez;
    // Visibility is read before the question box, which may move the focus away.
    const bool shown = pop_->isVisible();
    if (!boxes::Question(DeleteTemplateQuestion(key), boxes::Default::No, parentWidget()))
        return;
    if (const Result<> deleted = DeleteTemplate(resultDb(), key); !deleted) {
        boxes::Warning(deleted.error(), parentWidget());
        return;
    }
    // After a deletion the template list is read again and reloaded; an empty list closes the
    // popup and sends the focus back to the result.
    const Result<std::vector<PopRow>> read = ReadPopup(resultDb(), PopTemplates, 0, QString());
    if (!read) {
        boxes::Warning(ReadFailedText(ServerWord(RS().ServerInUse), read.error()), parentWidget());
        return;
    }
    const std::vector<PopRow>& rows = read.value();
    pop_->reload(rows);
    if (rows.empty()) {
        pop_->hide();
        result_->setFocus();
    } else if (shown) {
        pop_->focusList();
    }
}

void NarrativePanel::licence(bool medtech)
{
    // Licences exist only for the laboratory's signatories: the medical technologist (field 2) or
    // the pathologist (field 3).
    if (!RS().laboratory())
        return;
    QLineEdit* f = fields_[medtech ? 2 : 3];
    const QString person = CleanText(f->text());
    QString answer = StoredLicence(medtech, person);
    // Cancelling the prompt or giving a blank answer stores nothing.
    if (!boxes::InputBox(LicencePrompt(f->text()), answer, parentWidget()) || answer.trimmed().isEmpty())
        return;
    SetLicence(medtech, person, answer);
}

void NarrativePanel::moveFocus(QWidget* from, int step)
{
    // The ring of the arrows: referrer, date, doctor, designation, agent, age.
    std::array<QWidget*, 6> ring{fields_[0], fields_[1], fields_[2], fields_[3], fields_[5], age_};
    const auto it = std::find(ring.begin(), ring.end(), from);
    if (it == ring.end())
        return;
    const int i = int(it - ring.begin());
    // Wraps around the ring: from the age box (5) a step of 1 gives (5 + 1 + 6) % 6 = 0, the
    // referrer, and from the referrer a step of -1 gives 5, the age box.
    ring[size_t((i + step + 6) % 6)]->setFocus();
}

bool NarrativePanel::handleKey(QKeyEvent* k)
{
    if (!isVisible())
        return false;
    const int key = k->key();
    // Ctrl-A clears the result only when the result box or one of the buttons has the focus; in a
    // line field it is left to the field itself.
    if (key == Qt::Key_A && (k->modifiers() & Qt::ControlModifier)) {
        QWidget* f = focusWidget();
        if (f == result_) {
            result_->clear();
            return true;
        }
        if (f == plateButt_[0] || f == plateButt_[1] || f == expand_ || f == buttons_[0] || f == buttons_[1] ||
            f == buttons_[2]) {
            result_->clear();
            result_->setFocus();
            return true;
        }
        return false;
    }
    if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    switch (key) {
    case Qt::Key_Escape:
        // Escape closes an open popup first, and leaves the panel only when no popup is showing.
        if (pop_->isVisible())
            pop_->dismiss();
        else
            leave();
        return true;
    case Qt::Key_F1: insertTab(); return true;
    case Qt::Key_F2: save(); return true;
    case Qt::Key_F3: openAllHistory(); return true;
    case Qt::Key_F4: deleteTemplate(); return true;
    default: return false;
    }
}

bool NarrativePanel::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type t = event->type();
    if (t == QEvent::MouseButtonRelease) {
        // A release on a signatory label opens its licence prompt, and a release on an arrow opens
        // the popup of its field.
        if (watched == labels_[2] || watched == labels_[3]) {
            licence(watched == labels_[2]);
            return true;
        }
        for (int i = 0; i < 3; ++i)
            if (watched == arrows_[size_t(i)]) {
                openFieldPopup(i == 0 ? 0 : i + 1);
                return true;
            }
    }
    auto* w = qobject_cast<QWidget*>(watched);
    const bool isField = w && (w == fields_[0] || w == fields_[1] || w == fields_[2] || w == fields_[3] ||
                               w == fields_[5]);
    // A double-click on the result opens its history and still reaches the editor; on a line field
    // it is consumed, even on the date and agent fields, which open nothing.
    if (t == QEvent::MouseButtonDblClick && (isField || w == result_)) {
        if (w == result_)
            openFieldPopup(4);
        else if (w == fields_[0] || w == fields_[2] || w == fields_[3])
            openFieldPopup(w == fields_[0] ? 0 : w == fields_[2] ? 2 : 3);
        return w != result_;
    }
    if (t == QEvent::FocusIn && (isField || w == age_)) {
        // For editing, the date is shown in its short form, and the age without leading zeros (for
        // example "007" becomes "7").
        if (w == fields_[1]) {
            const QDate d = EncodingDate(fields_[1]->text());
            if (d.isValid())
                fields_[1]->setText(dates::ShortDate(d));
        }
        if (w == age_) {
            bool ok = false;
            const int v = age_->text().toInt(&ok);
            if (ok)
                age_->setText(QString::number(v));
            ui::HighlightFieldUpper(w, true);
        } else {
            ui::HighlightField(w, true, Qt::white, Qt::black);
        }
        return false;
    }
    if (t == QEvent::FocusOut && (isField || w == age_ || w == result_)) {
        if (w == result_) {
            // Apostrophes become backticks on leaving; nothing else changes.
            const QString text = result_->toPlainText();
            // setPlainText would move the caret, so the text is replaced only when it contains an
            // apostrophe.
            if (text.contains(QLatin1Char('\''))) {
                QString q = text;
                q.replace(QLatin1Char('\''), QLatin1Char('`'));
                result_->setPlainText(q);
            }
            return false;
        }
        if (w == age_) {
            ui::HighlightFieldUpper(w, false);
            return false;
        }
        ui::HighlightField(w, false, Qt::white, Qt::black);
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // No check runs when the focus leaves because the window lost focus or a popup opened, or
        // while the panel is hidden, so no warning appears on switching windows.
        if (w == fields_[1] && isVisible() && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            const QDate d = EncodingDate(fields_[1]->text());
            if (!d.isValid()) {
                boxes::Warning(kOnlyDates, parentWidget());
                fields_[1]->setText(dates::ShortDate(RS().WorkDate));
                fields_[1]->selectAll();
                fields_[1]->setFocus();
            } else {
                // A valid date is shown in its long form.
                fields_[1]->setText(dates::LongDate(d));
            }
        }
        // A doctor or designation typed by hand is kept like a picked one, so it survives leaving
        // the panel unsaved.
        if ((w == fields_[2] || w == fields_[3]) && isVisible())
            keepPerson(w == fields_[2] ? 2 : 3, static_cast<QLineEdit*>(w)->text());
        return false;
    }
    if (t == QEvent::KeyPress && (isField || w == age_ || w == result_)) {
        auto* k = static_cast<QKeyEvent*>(event);
        const int key = k->key();
        if (key == Qt::Key_Insert && plainKey(k)) {
            if (w == result_)
                openFieldPopup(4);
            else if (w == fields_[0] || w == fields_[2] || w == fields_[3])
                openFieldPopup(w == fields_[0] ? 0 : w == fields_[2] ? 2 : 3);
            return true;
        }
        // In the result box every key other than Insert goes to the editor, so Enter and the arrow
        // keys edit the text there.
        if (w == result_)
            return false;
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter on the age box, the last of the ring, moves on to the result; on the other
            // fields it steps forward around the ring.
            if (w == age_)
                result_->setFocus();
            else
                moveFocus(w, 1);
            return true;
        }
        if ((key == Qt::Key_Down || key == Qt::Key_Up) && plainKey(k)) {
            moveFocus(w, key == Qt::Key_Down ? 1 : -1);
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

}  // namespace tarn::results

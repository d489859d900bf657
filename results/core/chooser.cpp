/*
 * Maps the five chooser options to captions and result kinds, and keeps the chosen option in
 * settings. Indexes outside 0..4 give an empty caption, kind 0 or option 0.
 */
#include "chooser.h"

#include "framework/settingkeys.h"

namespace tarn::results {

QString ChooserCaption(int option)
{
    static const char* const kCaptions[kChooserOptions] = {"&X-RAY", "&ULTRASOUND", "&2D ECHO", "&ECG / CT-SCAN",
                                                           "&MAMMOGRAM"};
    return option >= 0 && option < kChooserOptions ? QString::fromLatin1(kCaptions[option]) : QString();
}

int KindOfOption(int option)
{
    // No option gives kind 4: option 3 gives 5 and option 4 gives 6.
    static const int kKinds[kChooserOptions] = {1, 2, 3, 5, 6};
    return option >= 0 && option < kChooserOptions ? kKinds[option] : 0;
}

int ChooserOptionAtLoad()
{
    bool ok = false;
    const int v = keys::ChooserOption.get().trimmed().toInt(&ok);
    return ok && v >= 0 && v < kChooserOptions ? v : 0;
}

void SaveChooserOption(int option)
{
    keys::ChooserOption.set(QString::number(option));
}

}  // namespace tarn::results

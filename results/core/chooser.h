#pragma once
// The radiology kind chooser's rules: its five options, the result kind each gives, and the
// option it opens on (Options\ResOptSel).

#include <QString>

namespace tarn::results {

inline constexpr int kChooserOptions = 5;
QString ChooserCaption(int option);       // "&X-RAY" ...
int KindOfOption(int option);             // 1, 2, 3, 5, 6; 0 outside 0..4
int ChooserOptionAtLoad();                // the stored index, 0 when it is not 0..4
void SaveChooserOption(int option);

}  // namespace tarn::results

#pragma once
// The panels the result editor opens over its record: the sequence lists and the client list
// of the search strip, and the information panel with its narrative result. Each is a widget
// of its own; this puts them on the editor and hooks them to its boxes, buttons and keys.

namespace tarn::results {

class ResultForm;

void AttachEditorPanels(ResultForm* form);

}  // namespace tarn::results

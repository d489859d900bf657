// The library editors in the dispatcher's table: each icon opens the one editor frame with
// its library.
#include "libraryform.h"
#include "central/core/partyeditors.h"
#include "central/core/procedurelib.h"
#include "central/core/stockeditors.h"

#include "central/core/centralglobals.h"
#include "central/core/menu.h"

namespace tarn::central::library {

namespace {

void openEditor(std::unique_ptr<LibraryEditor> editor)
{
    LibraryForm form(std::move(editor));
    ui::ShowModal(form);
}

}  // namespace

void RegisterLibraryScreens()
{
    Screens().add(7, [] { openEditor(std::make_unique<OfficeSupplyEditor>()); });
    // The dispatcher sets LibraryMode (1, 2, 3) before icons 8 to 10.
    for (int icon = 8; icon <= 10; ++icon)
        Screens().add(icon, [] { openEditor(std::make_unique<ProcedureEditor>(CG().LibraryMode)); });
    Screens().add(11, [] { openEditor(std::make_unique<SupplierEditor>()); });
    Screens().add(15, [] { openEditor(std::make_unique<DoctorEditor>()); });
    Screens().add(16, [] { openEditor(std::make_unique<ChargeToEditor>(CG().MasterLoggedIn)); });
}

}  // namespace tarn::central::library

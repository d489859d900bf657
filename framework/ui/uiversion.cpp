// Keeps the screen library non-empty while it has no screens.
namespace tarn::ui {
int uiVersion()
{
    return 1;
}
}  // namespace tarn::ui

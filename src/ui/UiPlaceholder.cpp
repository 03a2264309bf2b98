// Keeps carpark_ui a valid library until its first widget helper arrives.
namespace {
[[maybe_unused]] constexpr int uiLibraryAnchor = 0;
}

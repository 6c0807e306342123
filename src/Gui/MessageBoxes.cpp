// Placeholder until the message boxes land.
namespace { [[maybe_unused]] int placeholder_gui = 0; }

// Placeholder until the layer has sources of its own.
namespace { [[maybe_unused]] int placeholder_Placeholder = 0; }

// Placeholder so the game library has a source.

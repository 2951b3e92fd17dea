// Placeholder entry until the engine's start entry and the game object exist.
int main() { return 0; }

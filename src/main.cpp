// The app's entry point; the command line and the run loop come with the shell.
int main() { return 0; }

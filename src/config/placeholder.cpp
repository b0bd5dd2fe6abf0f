// Defines an integer global initialised to zero, and nothing more.
int placeholder_config = 0;

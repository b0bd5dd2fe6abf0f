// Defines one global integer, placeholder_monitor, set to zero.
int placeholder_monitor = 0;

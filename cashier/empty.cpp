// Keeps a part of the cashier a library while it has no sources of its own.

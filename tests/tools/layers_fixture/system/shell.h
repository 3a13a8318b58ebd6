// A system header.

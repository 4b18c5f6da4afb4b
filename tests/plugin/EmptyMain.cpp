// The main block of a library that names no job form.

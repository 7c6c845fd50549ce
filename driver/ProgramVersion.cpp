// The program's version block: the toolkit's GetFileVersion reads it back from the file.
[[gnu::used, gnu::section(".fileversion")]] static const char kFileVersion[] =
    ORBITRELLE_FILE_VERSION;

# The Windows ZIP and installer.

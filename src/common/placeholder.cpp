// Shared controls land here.

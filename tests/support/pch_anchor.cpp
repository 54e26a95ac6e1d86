// The target that builds the tests' precompiled headers needs one source of its own.

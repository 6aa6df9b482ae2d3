"""What scripts/package runs: the checks of a vendor's payload and its packing
with the program for download, one module a concern. scripts/package and the
tests find it through PYTHONPATH, set to packaging/."""

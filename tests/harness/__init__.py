"""What the black-box suites share: the program in a scratch folder, the virtual display and
its windows, Wine."""

# Model-based sequences, fault and endurance tests.

# Hardware backends, added to orvant_core.

// A ui header.

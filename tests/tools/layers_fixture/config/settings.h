// Bottom of the tree: includes nothing.

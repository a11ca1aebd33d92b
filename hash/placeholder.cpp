namespace quillbox::hash {}

/* put(name, bytes): a file of exactly these bytes, replacing any before. */
parse arg name, bytes
call stream name, 'c', 'open write replace'
call charout name, bytes
call stream name, 'c', 'close'
return ''
